// SPDX-License-Identifier: MIT
// The in-memory model of the edited map: a staggered diamond grid that wraps
// round horizontally. Only positions with x + y even hold a cell.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// A grid position. Signed: the view uses columns left of 0, the border row
// y = -1 and noCell.
struct CellPos {
    int16_t x;
    int16_t y;
};

// Stands for no position at all (a click that hit no cell).
constexpr CellPos noCell{-1, -1};

// The nine levels the editor makes; a loaded file may hold other heights.
constexpr int16_t lowestHeight = -3;
constexpr int16_t highestHeight = 5;

// The level a height shows as, counted from the lowest (0 .. 8): heights
// beyond the nine levels count as the nearest.
inline int LevelIndex(int height) { return std::clamp<int>(height, lowestHeight, highestHeight) - lowestHeight; }

struct Cell {
    int16_t height = 0;      // terrain level, lowestHeight .. highestHeight when made by the editor
    int16_t owner = 0;       // player id, 0 = unclaimed
    bool landingSite = false;

    Cell() = default;
    Cell(int16_t h, int16_t o, bool l) : height(h), owner(o), landingSite(l) {}
};

struct Map {
    uint8_t playerCount = 0;
    uint8_t landingSiteCount = 0;  // landing sites counted by the last load
    std::vector<Cell> cells;       // mapWidth x mapHeight / 2 cells
};

// Grid size of the current map; only InitMap and NewMap set them.
extern uint16_t mapWidth;
extern uint16_t mapHeight;

// A map's grid size. The editor's current map is CurrentGrid(); code that
// works on maps of its own (mapeditor-tool, tests) passes their size explicitly.
struct GridSize {
    uint16_t width;
    uint16_t height;
};

GridSize CurrentGrid();

// The most cells a map may hold: a cell index is 16 bits wide.
constexpr long maxCellCount = 65535;

// The most players a map is made for: the editor's N, the tool's commands
// and the player colour table all stop here.
constexpr int maxPlayerCount = 32;

// Whether a map of this size can be held: even, non-zero width and height
// and at most maxCellCount cells. Everything that creates a map from outside
// input (typed numbers, file headers) asks this first.
bool IsValidMapSize(long width, long height);

// A map that carries its own grid size: what the tool's commands, the
// generator and the pictures work on (the editor's map has the current size).
struct SizedMap {
    GridSize grid{0, 0};
    Map map;
};

// A valid size and exactly width * height / 2 cells: what a map read from a
// file always has and every whole-map computation needs.
bool HoldsAllCells(const Map& map, GridSize grid);
inline bool HoldsAllCells(const SizedMap& sized) { return HoldsAllCells(sized.map, sized.grid); }

// Constructs `map` (from an empty cell array) as a cleared map of that size.
// Width and height keep their low 16 bits, players its low 8 bits.
void InitMap(Map& map, int width, int height, int players);
// Re-initialises `map` in place: new size, every cell cleared.
void NewMap(Map& map, int width, int height, int players);

// The eight neighbour steps, clockwise from straight up on screen.
constexpr int neighbourCount = 8;
constexpr int8_t neighbourDx[neighbourCount] = {0, 1, 2, 1, 0, -1, -2, -1};
constexpr int8_t neighbourDy[neighbourCount] = {-2, -1, 0, 1, 2, 1, 0, -1};

// The neighbour of p in direction 0 .. 7; no wrap, no bounds test.
CellPos NeighbourPos(const CellPos& p, uint16_t direction);
bool SamePos(const CellPos& a, const CellPos& b);

// A grid position in ints: the widest maps (65534 columns) and the tallest
// have columns and rows past what a CellPos holds.
struct GridPoint {
    int x;
    int y;
};

// x + y even and inside the grid.
bool IsValidPos(GridSize grid, int x, int y);
bool IsValidPos(const CellPos& p);  // on the current map

// The cell-index rule: cell of (x, y) = x + width * (y / 2).
inline size_t CellIndexAt(GridSize grid, int x, int y) {
    return size_t(x) + size_t(grid.width) * size_t(y / 2);
}
// The same rule kept to 16 bits, on the current map.
uint16_t CellIndex(const CellPos& p);

// Where cell `index` lies: x = index mod width, y = 2 * (index div width) + x mod 2.
inline GridPoint CellPoint(GridSize grid, size_t index) {
    const int x = int(index % grid.width);
    return GridPoint{x, 2 * int(index / grid.width) + (x & 1)};
}

// Column x brought into 0 .. width - 1 by a true remainder (the horizontal
// wrap); width must not be 0.
inline int WrapColumn(int x, int width) {
    const int r = x % width;
    return r < 0 ? r + width : r;
}
// On the current map; 0 while there is none.
int WrapColumn(int x);

// The fewest steps from one position to another through any cells: half
// the horizontal offset (round the wrap, whichever way is shorter) plus the
// vertical offset.
inline long StepDistance(GridSize grid, GridPoint a, GridPoint b) {
    const long across = std::labs(long(a.x) - b.x);
    return (std::min(across, long(grid.width) - across) + std::labs(long(a.y) - b.y)) / 2;
}
inline long StepDistance(GridSize grid, size_t a, size_t b) {
    return StepDistance(grid, CellPoint(grid, a), CellPoint(grid, b));
}

// The cells one step away from the cell at (x, y): the eight directions of
// NeighbourPos, the column wrapped round, rows cut off at the top and bottom.
// Writes their indices in direction order into `out` and returns how many.
// On maps two or four columns wide two directions can reach the same cell.
inline int NeighbourCellsAt(GridSize grid, int x, int y, size_t out[neighbourCount]) {
    // Spelled out direction by direction (the table above, in its order):
    // the smoothing asks this for every cell of a level, eight times a step.
    const size_t w = grid.width;
    const int h = grid.height;
    const size_t left1 = size_t(x >= 1 ? x - 1 : x - 1 + int(w));
    const size_t right1 = size_t(x + 1 < int(w) ? x + 1 : x + 1 - int(w));
    const size_t left2 = size_t(x >= 2 ? x - 2 : x - 2 + int(w));
    const size_t right2 = size_t(x + 2 < int(w) ? x + 2 : x + 2 - int(w));
    const size_t pair = size_t(y / 2) * w;
    const size_t upPair = size_t((y - 1) / 2) * w;  // the pair of row y - 1
    const size_t downPair = size_t((y + 1) / 2) * w;
    int count = 0;
    if (y >= 2) out[count++] = pair - w + size_t(x);      // 0: up
    if (y >= 1) out[count++] = upPair + right1;           // 1: up-right
    out[count++] = pair + right2;                          // 2: right
    if (y + 1 < h) out[count++] = downPair + right1;      // 3: down-right
    if (y + 2 < h) out[count++] = pair + w + size_t(x);   // 4: down
    if (y + 1 < h) out[count++] = downPair + left1;       // 5: down-left
    out[count++] = pair + left2;                           // 6: left
    if (y >= 1) out[count++] = upPair + left1;            // 7: up-left
    return count;
}
// The same for cell `index`.
inline int NeighbourCells(GridSize grid, size_t index, size_t out[neighbourCount]) {
    const GridPoint p = CellPoint(grid, index);
    return NeighbourCellsAt(grid, p.x, p.y, out);
}

// Calls visit(neighbour) with each cell one step from the cell at (x, y), in
// the order NeighbourCellsAt gives them: walks and growths that take the
// first cell to reach a place depend on it for the same result every time.
template <typename Visit>
inline void ForEachNeighbourAt(GridSize grid, int x, int y, Visit&& visit) {
    size_t around[neighbourCount];
    const int count = NeighbourCellsAt(grid, x, y, around);
    for (int k = 0; k < count; ++k) visit(around[k]);
}
// The same for cell `index`.
template <typename Visit>
inline void ForEachNeighbour(GridSize grid, size_t index, Visit&& visit) {
    const GridPoint p = CellPoint(grid, index);
    ForEachNeighbourAt(grid, p.x, p.y, visit);
}
// Whether test(neighbour) holds for a cell one step from cell `index`;
// asked in the same order, and of no cell after the first for which it does.
template <typename Test>
inline bool HasNeighbour(GridSize grid, size_t index, Test&& test) {
    bool found = false;
    ForEachNeighbour(grid, index, [&](size_t next) { found = found || test(next); });
    return found;
}
