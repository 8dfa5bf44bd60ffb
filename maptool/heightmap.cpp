#include "maptool/heightmap.h"

#include <algorithm>
#include <vector>

#include "map/brushes.h"
#include "maptool/png_file.h"
#include "maptool/png_read.h"
#include "maptool/relevel.h"

namespace {

constexpr int levelSteps = highestHeight - lowestHeight;  // 8: nine levels

}  // namespace

uint8_t GreyOfHeight(int height) {
    const int step = std::clamp(height, int(lowestHeight), int(highestHeight)) - lowestHeight;
    // round(step * 255 / 8) in whole numbers, halves rounded up.
    return uint8_t((step * 255 * 2 + levelSteps) / (2 * levelSteps));
}

int16_t HeightOfGrey(uint16_t grey) {
    // round(grey * 8 / 65535): never a tie, as 65535 is odd.
    const long step = (long(grey) * levelSteps * 2 + 65535) / (2 * 65535);
    return int16_t(lowestHeight + step);
}

bool WriteHeightmap(const ParsedMap& map, const char* fileName, long& clamped, std::string& error) {
    const GridSize grid = GridOf(map);
    if (!IsValidMapSize(grid.width, grid.height) || map.cells.size() != size_t(grid.width) * (grid.height / 2)) {
        error = "The map's size cannot be drawn";
        return false;
    }
    std::vector<uint8_t> pixels(map.cells.size());
    clamped = 0;
    for (size_t i = 0; i < map.cells.size(); ++i) {
        const int height = map.cells[i].height;
        if (height < lowestHeight || height > highestHeight) ++clamped;
        pixels[i] = GreyOfHeight(height);
    }
    PngFile* png = CreatePng(fileName, grid.width, grid.height / 2, error, PngPixels::Grey);
    if (png == nullptr) return false;
    if (!WritePngRows(png, pixels.data(), grid.height / 2, grid.width, error)) {
        AbandonPng(png);
        return false;
    }
    return FinishPng(png, error);
}

namespace {

// The picture's levels, one per cell, and the grid they fill.
bool ReadHeightmapLevels(const char* fileName, GridSize& grid, std::vector<int16_t>& levels, std::string& error) {
    const PictureSizeCheck fitsAMap = [](uint32_t width, uint32_t height, std::string& why) {
        if (width % 2 != 0) {
            why = "the picture is " + std::to_string(width) + (width == 1 ? " pixel" : " pixels") +
                  " wide: a map needs an even width";
            return false;
        }
        if (!IsValidMapSize(long(width), 2 * long(height))) {
            why = "the picture has " + std::to_string(uint64_t(width) * height) +
                  " pixels: a map holds at most " + std::to_string(maxCellCount) + " cells";
            return false;
        }
        return true;
    };
    GreyPicture picture;
    if (!ReadGreyPng(fileName, fitsAMap, picture, error)) return false;
    grid = GridSize{uint16_t(picture.width), uint16_t(2 * picture.height)};
    levels.resize(picture.pixels.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i) levels[i] = HeightOfGrey(picture.pixels[i]);
    return true;
}

}  // namespace

bool ImportHeightmap(const char* fileName, int players, ImportedHeights& out, std::string& error) {
    std::vector<int16_t> levels;
    if (!ReadHeightmapLevels(fileName, out.grid, levels, error)) return false;
    out.map = Map();
    out.map.playerCount = uint8_t(players);
    out.map.cells.resize(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) out.map.cells[i].height = levels[i];
    const std::vector<Cell> levelled = out.map.cells;
    RaiseSlopes(out.map, out.grid);
    out.relevelled = 0;
    for (size_t i = 0; i < levelled.size(); ++i) {
        if (levelled[i].height != out.map.cells[i].height) ++out.relevelled;
    }
    return true;
}

bool ImportHeightmapOnto(const char* fileName, GridSize baseGrid, const Map& base, ImportedHeights& out,
                         std::string& error) {
    std::vector<int16_t> levels;
    if (!ReadHeightmapLevels(fileName, out.grid, levels, error)) return false;
    if (out.grid.width != baseGrid.width || out.grid.height != baseGrid.height) {
        error = "the picture makes a map of " + std::to_string(out.grid.width) + " x " +
                std::to_string(out.grid.height) + " cells, the base map is " + std::to_string(baseGrid.width) +
                " x " + std::to_string(baseGrid.height);
        return false;
    }
    out.map = base;
    std::vector<uint8_t> pinned(levels.size(), 0);
    for (size_t i = 0; i < levels.size(); ++i) {
        // A level the export would have drawn for this cell is no change, so
        // heights outside the nine levels survive the round trip.
        const int drawn = std::clamp(int(base.cells[i].height), int(lowestHeight), int(highestHeight));
        if (levels[i] == drawn) continue;
        out.map.cells[i].height = levels[i];
        pinned[i] = 1;
    }
    PinConflict conflict;
    if (!RelevelPinned(out.grid, out.map.cells, pinned, out.relevelled, conflict)) {
        error = PinConflictText(out.grid, out.map.cells, conflict);
        return false;
    }
    return true;
}
