#include "map/map_model.h"

#include <algorithm>
#include <cstddef>

uint16_t mapWidth = 0;
uint16_t mapHeight = 0;

bool IsValidMapSize(long width, long height) {
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0) {
        return false;
    }
    // (width / 2) * height <= maxCellCount, asked without multiplying so that
    // huge typed numbers cannot overflow.
    return width / 2 <= maxCellCount / height;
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
    static const int8_t dx[8] = {0, 1, 2, 1, 0, -1, -2, -1};
    static const int8_t dy[8] = {-2, -1, 0, 1, 2, 1, 0, -1};
    if (direction > 7) {
        return p;
    }
    return CellPos{static_cast<int16_t>(p.x + dx[direction]),
                   static_cast<int16_t>(p.y + dy[direction])};
}

bool SamePos(const CellPos& a, const CellPos& b) {
    return a.x == b.x && a.y == b.y;
}

bool IsValidPos(const CellPos& p) {
    return ((p.x + p.y) & 1) == 0 && p.x >= 0 && p.x < mapWidth && p.y >= 0 &&
           p.y < mapHeight;
}

uint16_t CellIndex(const CellPos& p) {
    return static_cast<uint16_t>(p.x + int(mapWidth) * (p.y / 2));
}

int WrapColumn(int x) {
    if (mapWidth == 0) {
        return 0;
    }
    int r = x % int(mapWidth);
    return r < 0 ? r + mapWidth : r;
}
