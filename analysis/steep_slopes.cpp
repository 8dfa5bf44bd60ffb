// SPDX-License-Identifier: MIT
#include "analysis/steep_slopes.h"

#include <cstdlib>

long ForEachSteepSlope(const SizedMap& map, const std::function<void(const SteepSlope&)>& found) {
    const GridSize grid = map.grid;
    const std::vector<Cell>& cells = map.map.cells;
    if (!HoldsAllCells(map)) return 0;

    long count = 0;
    for (size_t index = 0; index < cells.size(); ++index) {
        const int16_t height = cells[index].height;
        size_t around[neighbourCount];
        const int n = NeighbourCells(grid, index, around);
        for (int k = 0; k < n; ++k) {
            const size_t other = around[k];
            if (other <= index) continue;  // itself, or counted from the other end
            // On maps two or four columns wide two directions can reach the
            // same cell; each pair is reported once.
            bool repeated = false;
            for (int j = 0; j < k; ++j) repeated = repeated || around[j] == other;
            if (repeated) continue;
            const int16_t otherHeight = cells[other].height;
            if (std::abs(int(height) - int(otherHeight)) <= 1) continue;
            ++count;
            const GridPoint p = CellPoint(grid, index);
            const GridPoint q = CellPoint(grid, other);
            found(SteepSlope{p.x, p.y, index, height, q.x, q.y, other, otherHeight});
        }
    }
    return count;
}
