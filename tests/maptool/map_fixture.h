// Small maps for the maptool tests, built straight as the reader would
// hand them over.
#pragma once

#include <cstdint>
#include <functional>

#include "map/map_file.h"

// A width x height map whose cell at (x, y) is made by `cell`.
inline ParsedMap MakeMap(int width, int height, int players, const std::function<Cell(int x, int y)>& cell) {
    ParsedMap map;
    map.width = uint16_t(width);
    map.height = uint16_t(height);
    map.players = uint8_t(players);
    for (int pair = 0; pair < height / 2; ++pair) {
        for (int x = 0; x < width; ++x) map.cells.push_back(cell(x, 2 * pair + (x & 1)));
    }
    return map;
}

inline ParsedMap FlatMap(int width, int height) {
    return MakeMap(width, height, 2, [](int, int) { return Cell(); });
}

inline Cell& CellAt(ParsedMap& map, int x, int y) { return map.cells[size_t(x) + size_t(map.width) * size_t(y / 2)]; }
