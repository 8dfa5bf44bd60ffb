#include "maptool/steep_slopes.h"

#include <cstdlib>

long ForEachSteepSlope(const ParsedMap& map, const std::function<void(const SteepSlope&)>& found) {
    const GridSize grid = GridOf(map);
    if (grid.width == 0 || map.cells.size() != size_t(grid.width) * size_t(grid.height / 2)) return 0;

    long count = 0;
    for (size_t index = 0; index < map.cells.size(); ++index) {
        const int16_t height = map.cells[index].height;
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
            const int16_t otherHeight = map.cells[other].height;
            if (std::abs(int(height) - int(otherHeight)) <= 1) continue;
            ++count;
            const GridPoint p = CellPoint(grid, index);
            const GridPoint q = CellPoint(grid, other);
            found(SteepSlope{p.x, p.y, index, height, q.x, q.y, other, otherHeight});
        }
    }
    return count;
}
