// SPDX-License-Identifier: MIT
#include "map/brushes.h"

#include <cstddef>

namespace {

// Within one level the cells that start a step are fixed before the level
// begins: a step writes L - 1 (or L + 1), never L, and only to cells further
// away than that. So the visiting order inside a level does not change the
// result, and the cells are walked in memory order, row pair by row pair,
// instead of the column by column scan, which would stride through the array.
template <bool raise>
void SmoothSlopes(Map& map, GridSize grid) {
    // Sizes the model cannot hold are never smoothed; nobody makes them.
    if (!HoldsAllCells(map, grid)) return;
    Cell* cells = map.cells.data();
    const int w = grid.width;
    const int pairs = grid.height / 2;
    for (int step = 0; step < 8; ++step) {
        const int level = raise ? highestHeight - step : lowestHeight + step;
        const int target = raise ? level - 1 : level + 1;
        // Row pair k holds rows 2k and 2k + 1, the odd columns in the lower.
        for (int k = 0; k < pairs; ++k) {
            const Cell* row = cells + size_t(k) * w;
            for (int x = 0; x < w; ++x) {
                if (row[x].height != level) continue;
                ForEachNeighbourAt(grid, x, 2 * k + (x & 1), [&](size_t next) {
                    int16_t& other = cells[next].height;
                    if (raise ? other < target : other > target) other = static_cast<int16_t>(target);
                });
            }
        }
    }
}

}  // namespace

void RaiseSlopes(Map& map, GridSize grid) { SmoothSlopes<true>(map, grid); }

void LowerSlopes(Map& map, GridSize grid) { SmoothSlopes<false>(map, grid); }

void RaiseSlopes(Map& map) { RaiseSlopes(map, CurrentGrid()); }

void LowerSlopes(Map& map) { LowerSlopes(map, CurrentGrid()); }

void BrushCell(Map& map, GridSize grid, CellPos p, uint8_t brush, uint8_t player, bool plus) {
    if (grid.width == 0) {
        return;
    }
    // The cursor keys can leave x left of column 0; the view shows that as
    // the same column one turn round, so the brush acts there too.
    int x = p.x;
    if (x < 0 && p.y >= 0 && p.y < grid.height) {
        x = WrapColumn(x, grid.width);
    }
    if (!IsValidPos(grid, x, p.y) || CellIndexAt(grid, x, p.y) >= map.cells.size()) {
        return;
    }
    Cell& cell = map.cells[CellIndexAt(grid, x, p.y)];
    switch (brush) {
    case BrushAltitude:
        if (plus) {
            if (cell.height < highestHeight) ++cell.height;
            RaiseSlopes(map, grid);
        } else {
            if (cell.height > lowestHeight) --cell.height;
            LowerSlopes(map, grid);
        }
        break;
    case BrushTerritory:
        cell.owner = plus ? int16_t(player) : int16_t(0);
        break;
    case BrushLandingSites:
        cell.landingSite = plus;
        break;
    default:
        break;
    }
}
