// The in-memory model of the edited map: a staggered diamond grid that wraps
// round horizontally. Only positions with x + y even hold a cell.
#pragma once

#include <cstdint>
#include <vector>

// A grid position. Signed: the view uses columns left of 0, the border row
// y = -1 and noCell.
struct CellPos {
    int16_t x;
    int16_t y;
};

// Stands for no position at all (a click that hit no cell).
constexpr CellPos noCell{-1, -1};

struct Cell {
    int16_t height = 0;      // terrain level, -3 .. 5 when made by the editor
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

// The most cells a map may hold: a cell index is 16 bits wide.
constexpr long maxCellCount = 65535;

// Whether a map of this size can be held: even, non-zero width and height
// and at most maxCellCount cells. Everything that creates a map from outside
// input (typed numbers, file headers) asks this first.
bool IsValidMapSize(long width, long height);

// Constructs `map` (from an empty cell array) as a cleared map of that size.
// Width and height keep their low 16 bits, players its low 8 bits.
void InitMap(Map& map, int width, int height, int players);
// Re-initialises `map` in place: new size, every cell cleared.
void NewMap(Map& map, int width, int height, int players);

// The neighbour of p in direction 0 .. 7 (clockwise from straight up on
// screen); no wrap, no bounds test.
CellPos NeighbourPos(const CellPos& p, uint16_t direction);
bool SamePos(const CellPos& a, const CellPos& b);

// x + y even and inside the grid.
bool IsValidPos(const CellPos& p);
// The cell-index rule: x + mapWidth * (y / 2), kept to 16 bits.
uint16_t CellIndex(const CellPos& p);
// Column x brought into 0 .. mapWidth - 1 by a true remainder (the horizontal
// wrap); mapWidth must not be 0.
int WrapColumn(int x);
