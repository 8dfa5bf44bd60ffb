// SPDX-License-Identifier: MIT
#include "analysis/heightmap.h"

#include <algorithm>

#include "analysis/relevel.h"
#include "map/brushes.h"

namespace {

constexpr int levelSteps = highestHeight - lowestHeight;  // 8: nine levels

}  // namespace

// For example, step 4 gives (4 * 510 + 8) / 16 = 128: the exact 127.5 is rounded up.
uint8_t GreyOfHeight(int height) {
    const int step = LevelIndex(height);
    // round(step * 255 / 8) in whole numbers, halves rounded up.
    return uint8_t((step * 255 * 2 + levelSteps) / (2 * levelSteps));
}

// For example, grey 32768 gives (32768 * 16 + 65535) / 131070 = 4, so the level is lowestHeight +
// 4; the added 65535 is half the doubled divisor, which turns the floor division into rounding.
int16_t HeightOfGrey(uint16_t grey) {
    // round(grey * 8 / 65535): never a tie, as 65535 is odd.
    const long step = (long(grey) * levelSteps * 2 + 65535) / (2 * 65535);
    return int16_t(lowestHeight + step);
}

std::vector<uint8_t> GreysOfHeights(const SizedMap& map, long& clamped) {
    const std::vector<Cell>& cells = map.map.cells;
    std::vector<uint8_t> greys(cells.size());
    clamped = 0;
    // Out-of-range cells are only counted here; GreyOfHeight still draws them at the nearest end
    // level.
    for (size_t i = 0; i < cells.size(); ++i) {
        const int height = cells[i].height;
        if (height < lowestHeight || height > highestHeight) ++clamped;
        greys[i] = GreyOfHeight(height);
    }
    return greys;
}

bool FitsAMap(uint32_t width, uint32_t height, std::string& why) {
    if (width % 2 != 0) {
        why = "the picture is " + std::to_string(width) + (width == 1 ? " pixel" : " pixels") +
              " wide: a map needs an even width";
        return false;
    }
    // The map has twice the picture's rows, and long keeps that doubling from wrapping; the
    // message multiplies in 64 bits for the same reason.
    if (!IsValidMapSize(long(width), 2 * long(height))) {
        why = "the picture has " + std::to_string(uint64_t(width) * height) + " pixels: a map holds at most " +
              std::to_string(maxCellCount) + " cells";
        return false;
    }
    return true;
}

long MapOfGreys(uint32_t width, uint32_t height, const std::vector<uint16_t>& greys, int players, SizedMap& out) {
    // The uint16_t casts keep the values only for a size FitsAMap accepted; greys is read as one
    // value per cell in cell order.
    out.grid = GridSize{uint16_t(width), uint16_t(2 * height)};
    out.map = Map();
    out.map.playerCount = uint8_t(players);
    out.map.cells.resize(greys.size());
    for (size_t i = 0; i < greys.size(); ++i) out.map.cells[i].height = HeightOfGrey(greys[i]);
    // A copy of the nearest levels, taken before RaiseSlopes, so each cell's height before and
    // after can be compared.
    const std::vector<Cell> levelled = out.map.cells;
    RaiseSlopes(out.map, out.grid);
    long relevelled = 0;
    for (size_t i = 0; i < levelled.size(); ++i) {
        if (levelled[i].height != out.map.cells[i].height) ++relevelled;
    }
    return relevelled;
}

bool LayGreysOnto(uint32_t width, uint32_t height, const std::vector<uint16_t>& greys, const SizedMap& base,
                  SizedMap& out, long& relevelled, std::string& error) {
    const GridSize grid{uint16_t(width), uint16_t(2 * height)};
    if (grid.width != base.grid.width || grid.height != base.grid.height) {
        error = "the picture makes a map of " + std::to_string(grid.width) + " x " + std::to_string(grid.height) +
                " cells, the base map is " + std::to_string(base.grid.width) + " x " +
                std::to_string(base.grid.height);
        return false;
    }
    // Starting from a copy of base keeps its owners, landing sites and player count.
    out = base;
    // Only the cells marked here take the picture's level, and they are the ones RelevelPinned is
    // given as pinned.
    std::vector<uint8_t> pinned(greys.size(), 0);
    for (size_t i = 0; i < greys.size(); ++i) {
        // A level the export would have drawn for this cell is no change, so
        // heights outside the nine levels survive the round trip.
        const int level = HeightOfGrey(greys[i]);
        // For example, a base height above the highest level is drawn white, and white maps back
        // to highestHeight, which matches here, so the cell keeps its base height.
        if (level == LevelIndex(base.map.cells[i].height) + lowestHeight) continue;
        out.map.cells[i].height = int16_t(level);
        pinned[i] = 1;
    }
    PinConflict conflict;
    if (!RelevelPinned(out.grid, out.map.cells, pinned, relevelled, conflict)) {
        error = PinConflictText(out.grid, out.map.cells, conflict);
        return false;
    }
    return true;
}
