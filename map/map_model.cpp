// SPDX-License-Identifier: MIT
#include "map/map_model.h"

#include <algorithm>
#include <cstddef>

uint16_t mapWidth = 0;
uint16_t mapHeight = 0;

GridSize CurrentGrid() { return GridSize{mapWidth, mapHeight}; }

bool IsValidMapSize(long width, long height) {
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0) {
        return false;
    }
    // (width / 2) * height <= maxCellCount, asked without multiplying so that
    // huge typed numbers cannot overflow.
    return width / 2 <= maxCellCount / height;
}

bool HoldsAllCells(const Map& map, GridSize grid) {
    return IsValidMapSize(grid.width, grid.height) && map.cells.size() == size_t(grid.width) * (grid.height / 2);
}

void NewMap(Map& map, int width, int height, int players) {
    mapWidth = static_cast<uint16_t>(width);
    mapHeight = static_cast<uint16_t>(height);
    map.playerCount = static_cast<uint8_t>(players);
    map.landingSiteCount = 0;
    // Rounding the rows up keeps the last row of an odd height inside the
    // array, and a cell index never reaches past 65,535, so no position of a
    // size the model cannot hold indexes past the end either. For the sizes
    // IsValidMapSize accepts this is exactly mapWidth * mapHeight / 2.
    size_t count = size_t(mapWidth) * ((size_t(mapHeight) + 1) / 2);
    count = std::min<size_t>(count, 65536);
    map.cells.assign(count, Cell());  // keeps the storage when shrinking
}

void InitMap(Map& map, int width, int height, int players) {
    map.cells.clear();
    map.cells.shrink_to_fit();
    NewMap(map, width, height, players);
}

CellPos NeighbourPos(const CellPos& p, uint16_t direction) {
    if (direction >= neighbourCount) {
        return p;
    }
    return CellPos{static_cast<int16_t>(p.x + neighbourDx[direction]),
                   static_cast<int16_t>(p.y + neighbourDy[direction])};
}

bool SamePos(const CellPos& a, const CellPos& b) {
    return a.x == b.x && a.y == b.y;
}

bool IsValidPos(GridSize grid, int x, int y) {
    return ((x + y) & 1) == 0 && x >= 0 && x < grid.width && y >= 0 && y < grid.height;
}

bool IsValidPos(const CellPos& p) { return IsValidPos(CurrentGrid(), p.x, p.y); }

uint16_t CellIndex(const CellPos& p) {
    return static_cast<uint16_t>(p.x + int(mapWidth) * (p.y / 2));
}

int WrapColumn(int x) { return mapWidth == 0 ? 0 : WrapColumn(x, mapWidth); }
