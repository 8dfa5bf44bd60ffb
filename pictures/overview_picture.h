// SPDX-License-Identifier: MIT
// A map at a glance: one square block of pixels per cell, shaded by height,
// with owners' colours, sites and outlined cells marked on top. Made without
// the editor's artwork, so it works for every map size in a picture a
// screen can show whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "artwork/colours.h"
#include "map/map_model.h"
#include "pictures/png_file.h"

struct OverviewMarks {
    std::vector<int> tint;         // per cell: the owner whose colour tints it, 0 for none; empty: no tints
    std::vector<size_t> sites;     // cells marked as sites, drawn so they stand out
    std::vector<size_t> outlined;  // cells drawn with an outline
};

// The block of cell (x, y) is blockSize pixels square, its top left corner at
// (x * blockSize, y * blockSize / 2): the columns of the staggered grid sit
// half a block apart, as on screen.
struct OverviewLayout {
    int blockSize;  // even, 4 .. 32: the longer side comes to about 1024 pixels
    int width;      // the map's width * blockSize
    int height;     // (the map's height / 2) * blockSize + blockSize / 2
};

OverviewLayout OverviewLayoutOf(GridSize grid);

// The picture's pixels, 3 bytes (red, green, blue) each, row by row. Needs a
// map that holds all its cells.
std::vector<uint8_t> DrawOverview(const SizedMap& map, const OverviewMarks& marks,
                                  const int colours[playerColourCount][3]);

// The editor's player colours from the artwork folder `assetDir`; false with
// a reason when its colour table is missing or short.
bool ReadOverviewColours(const char* assetDir, int colours[playerColourCount][3], std::string& error);

// One block of several pixels per cell, shaded by height; written safely (temporary file + rename).
bool WriteOverviewPicture(const SizedMap& map, const OverviewMarks& marks,
                          const int colours[playerColourCount][3], const char* fileName, std::string& error,
                          PngCompression compression = PngCompression::Fast);
