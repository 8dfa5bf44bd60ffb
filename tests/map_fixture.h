// SPDX-License-Identifier: MIT
// Small maps for the tests of the layers above the model, built straight as
// the reader would hand them over.
#pragma once

#include <cstdint>
#include <functional>

#include "map/map_model.h"

// A width x height map whose cell at (x, y) is made by `cell`.
inline SizedMap MakeMap(int width, int height, int players, const std::function<Cell(int x, int y)>& cell) {
    SizedMap map;
    map.grid = GridSize{uint16_t(width), uint16_t(height)};
    map.map.playerCount = uint8_t(players);
    for (int pair = 0; pair < height / 2; ++pair) {
        for (int x = 0; x < width; ++x) {
            map.map.cells.push_back(cell(x, 2 * pair + (x & 1)));
            if (map.map.cells.back().landingSite) ++map.map.landingSiteCount;
        }
    }
    return map;
}

inline SizedMap FlatMap(int width, int height) {
    return MakeMap(width, height, 2, [](int, int) { return Cell(); });
}

inline Cell& CellAt(SizedMap& map, int x, int y) { return map.map.cells[CellIndexAt(map.grid, x, y)]; }
