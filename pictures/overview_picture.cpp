// SPDX-License-Identifier: MIT
#include "pictures/overview_picture.h"

#include <algorithm>

#include "artwork/artwork_files.h"
#include "pictures/png_file.h"

namespace {

struct Shade {
    int r, g, b;
};

Shade ShadeOfColour(RgbColour c) { return Shade{c.r, c.g, c.b}; }

// The highest flat level: sand and grass, where players build.
constexpr int flatTop = 2;

constexpr Shade black{0, 0, 0};
constexpr Shade white{255, 255, 255};

// Heights beyond the editor's levels look like the nearest level, as the
// editor draws them; forest and rock a shade darker than the tiles, so that
// they stand apart from the grass and sand where players build.
Shade ShadeOf(int height) {
    const Shade tile = ShadeOfColour(levelColours[LevelIndex(height)]);
    const int level = std::clamp<int>(height, lowestHeight, highestHeight);
    if (level <= flatTop || level == highestHeight) return tile;
    return Shade{tile.r * 7 / 10, tile.g * 7 / 10, tile.b * 7 / 10};
}

// The editor's colour for an owner.
Shade OwnerRgb(int owner, const int colours[playerColourCount][3]) { return ShadeOfColour(OwnerColour(owner, colours)); }

// Mostly the owner's colour, with enough of the ground left to see its
// height; hills and mountains darker, so that the flat land where players
// build stands out within a territory.
Shade Tinted(Shade ground, Shade owner, int height) {
    const Shade mixed{(ground.r * 2 + owner.r * 3) / 5, (ground.g * 2 + owner.g * 3) / 5, (ground.b * 2 + owner.b * 3) / 5};
    if (height <= flatTop) return mixed;
    return Shade{mixed.r * 3 / 5, mixed.g * 3 / 5, mixed.b * 3 / 5};
}

// Whether an owner's colour could pass for water: blue over red and green,
// or near one of the water shades.
bool IsWaterLike(Shade c) {
    if (c.b > c.r + 30 && c.b >= c.g) return true;
    for (int h = lowestHeight; h <= 0; ++h) {
        const Shade w = ShadeOf(h);
        const int dr = c.r - w.r, dg = c.g - w.g, db = c.b - w.b;
        if (dr * dr + dg * dg + db * db < 90 * 90) return true;
    }
    return false;
}

bool IsLight(Shade c) { return c.r * 299 + c.g * 587 + c.b * 114 >= 140 * 1000; }

struct Canvas {
    int width, height;
    std::vector<uint8_t> pixels;

    // Columns wrap round as the map does; rows outside are dropped.
    void Fill(int left, int top, int w, int h, Shade c) {
        for (int y = std::max(top, 0); y < std::min(top + h, height); ++y) {
            uint8_t* row = &pixels[size_t(y) * size_t(width) * 3];
            for (int x = left; x < left + w; ++x) {
                uint8_t* p = row + size_t((x % width + width) % width) * 3;
                p[0] = uint8_t(c.r);
                p[1] = uint8_t(c.g);
                p[2] = uint8_t(c.b);
            }
        }
    }
    // A frame `thickness` pixels wide just inside the rectangle.
    void Frame(int left, int top, int w, int h, int thickness, Shade c) {
        Fill(left, top, w, thickness, c);
        Fill(left, top + h - thickness, w, thickness, c);
        Fill(left, top, thickness, h, c);
        Fill(left + w - thickness, top, thickness, h, c);
    }
};

}  // namespace

OverviewLayout OverviewLayoutOf(GridSize grid) {
    const int longer = std::max<int>({1, grid.width, grid.height / 2});
    const int block = std::clamp(1024 / longer / 2 * 2, 4, 32);
    return OverviewLayout{block, grid.width * block, grid.height / 2 * block + block / 2};
}

std::vector<uint8_t> DrawOverview(const SizedMap& sized, const OverviewMarks& marks,
                                  const int colours[playerColourCount][3]) {
    const GridSize grid = sized.grid;
    const Map& map = sized.map;
    const OverviewLayout layout = OverviewLayoutOf(grid);
    const int block = layout.blockSize;
    Canvas canvas{layout.width, layout.height, {}};
    // The half blocks above the odd columns and below the even ones hold no cell.
    canvas.pixels.assign(size_t(layout.width) * size_t(layout.height) * 3, 0);
    const size_t count = std::min(map.cells.size(), size_t(grid.width) * (grid.height / 2));
    const bool tinted = marks.tint.size() == count;

    std::vector<Shade> fill(count);
    for (size_t cell = 0; cell < count; ++cell) {
        fill[cell] = ShadeOf(map.cells[cell].height);
        if (tinted && marks.tint[cell] != 0)
            fill[cell] = Tinted(fill[cell], OwnerRgb(marks.tint[cell], colours), map.cells[cell].height);
        const GridPoint p = CellPoint(grid, cell);
        canvas.Fill(p.x * block, p.y * block / 2, block, block, fill[cell]);
    }
    const int line = std::max(1, block / 8);
    // Each tinted area drawn round in a dark shade of its colour, so that it
    // reads as one shape even where its colour is close to the ground's; a
    // colour that could pass for water in white, thicker, so that the shape
    // stays apart from the sea round it.
    const int thick = std::max(2, block / 4);
    if (tinted) {
        const int half = block / 2;
        for (size_t cell = 0; cell < count; ++cell) {
            const int owner = marks.tint[cell];
            if (owner == 0) continue;
            const GridPoint p = CellPoint(grid, cell);
            const auto differs = [&](int dx, int dy) {
                const int y = p.y + dy;
                if (y < 0 || y >= int(grid.height)) return true;
                return marks.tint[CellIndexAt(grid, WrapColumn(p.x + dx, grid.width), y)] != owner;
            };
            const Shade c = OwnerRgb(owner, colours);
            const bool waterLike = IsWaterLike(c);
            const Shade edge = waterLike ? white : Shade{c.r / 3, c.g / 3, c.b / 3};
            const int w = waterLike ? thick : line;
            const int left = p.x * block, top = p.y * half;
            if (differs(0, -2)) canvas.Fill(left, top, block, w, edge);
            if (differs(0, 2)) canvas.Fill(left, top + block - w, block, w, edge);
            if (differs(-1, -1)) canvas.Fill(left, top, w, half, edge);
            if (differs(-1, 1)) canvas.Fill(left, top + half, w, half, edge);
            if (differs(1, -1)) canvas.Fill(left + block - w, top, w, half, edge);
            if (differs(1, 1)) canvas.Fill(left + block - w, top + half, w, half, edge);
        }
    }
    // Black or white, whichever stands out from the block.
    for (size_t cell : marks.outlined) {
        if (cell >= count) continue;
        const GridPoint p = CellPoint(grid, cell);
        canvas.Frame(p.x * block, p.y * block / 2, block, block, line, IsLight(fill[cell]) ? black : white);
    }
    // Sites last and larger than a block, so that neither a tint nor an
    // outline hides them: a white square in a black frame, its middle in the
    // owner's colour.
    const int marker = std::max(block + 8, 12);
    const int ring = std::max(2, marker / 5);
    for (size_t cell : marks.sites) {
        if (cell >= count) continue;
        const GridPoint p = CellPoint(grid, cell);
        const int left = p.x * block + block / 2 - marker / 2;
        const int top = p.y * block / 2 + block / 2 - marker / 2;
        canvas.Fill(left, top, marker, marker, black);
        canvas.Fill(left + 1, top + 1, marker - 2, marker - 2, white);
        const int owner = map.cells[cell].owner;
        const Shade middle = owner != 0 ? OwnerRgb(owner, colours) : white;
        canvas.Fill(left + 1 + ring, top + 1 + ring, marker - 2 - 2 * ring, marker - 2 - 2 * ring, middle);
    }
    return std::move(canvas.pixels);
}

bool ReadOverviewColours(const char* assetDir, int colours[playerColourCount][3], std::string& error) {
    // Any value counts, -1 too (only its low byte is used), as in the editor.
    if (ReadPlayerColours(assetDir, colours) == playerColourCount) return true;
    error = std::string("Cannot read the player colours from ") + assetDir + "/" + playerColoursFile;
    return false;
}

bool WriteOverviewPicture(const SizedMap& map, const OverviewMarks& marks,
                          const int colours[playerColourCount][3], const char* fileName, std::string& error,
                          PngCompression compression) {
    if (!HoldsAllCells(map)) {
        error = "The map's size cannot be drawn";
        return false;
    }
    const OverviewLayout layout = OverviewLayoutOf(map.grid);
    const std::vector<uint8_t> pixels = DrawOverview(map, marks, colours);
    PngFile png = CreatePng(fileName, layout.width, layout.height, error, PngPixels::Rgb, compression);
    return png && png.WriteRows(pixels.data(), layout.height, size_t(layout.width) * 3, error) && png.Commit(error);
}
