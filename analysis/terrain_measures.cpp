// SPDX-License-Identifier: MIT
#include "analysis/terrain_measures.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/fairness.h"

namespace {

// The shortest run of coast cells that counts as straight: a run of 7 is ignored, one of 8 is
// marked in full.
constexpr int straightRun = 8;

bool IsCoast(GridSize grid, const std::vector<Cell>& cells, size_t cell) {
    return IsLand(cells[cell]) && HasNeighbour(grid, cell, [&](size_t next) { return !IsLand(cells[next]); });
}

// Whether the cell at (x + dx, y + dy) is on the map and water.
bool IsWaterAt(GridSize grid, const std::vector<Cell>& cells, int x, int y, int dx, int dy) {
    // Rows above or below the map count as not water, while columns wrap round, so a run may cross
    // the left and right edges but never the top or bottom.
    if (y + dy < 0 || y + dy >= grid.height) return false;
    return !IsLand(cells[CellIndexAt(grid, WrapColumn(x + dx, grid.width), y + dy)]);
}

}  // namespace

double StraightCoastPercent(GridSize grid, const std::vector<Cell>& cells) {
    const size_t count = cells.size();
    // Coast flags are worked out once so each run test reads a byte, and `straight` is a mark per
    // cell, so a cell on two straight runs is still counted once.
    std::vector<uint8_t> coast(count, 0), straight(count, 0);
    long coastCells = 0;
    for (size_t cell = 0; cell < count; ++cell) {
        coast[cell] = IsCoast(grid, cells, cell) ? 1 : 0;
        coastCells += coast[cell];
    }
    // Without coast cells the share has no denominator, so the result is 0.
    if (coastCells == 0) return 0;
    // Runs going down-right (dy = 1) and up-right (dy = -1), water on either side.
    struct Line {
        int dy;      // the run's direction: (1, dy)
        int sideX, sideY;  // where the water lies
    };
    // The two diagonal directions, each with water on one side or the other; the side offset is
    // perpendicular to the run, e.g. a down-right run (1, 1) with water up-right at (1, -1).
    const Line lines[] = {{1, 1, -1}, {1, -1, 1}, {-1, 1, 1}, {-1, -1, -1}};
    for (const Line& line : lines) {
        for (size_t start = 0; start < count; ++start) {
            const GridPoint p = CellPoint(grid, start);
            const auto fits = [&](int x, int y) {
                if (y < 0 || y >= grid.height) return false;
                const size_t c = CellIndexAt(grid, WrapColumn(x, grid.width), y);
                return coast[c] != 0 && IsWaterAt(grid, cells, x, y, line.sideX, line.sideY);
            };
            // Only from the first cell of a run.
            if (!fits(p.x, p.y) || fits(p.x - 1, p.y - line.dy)) continue;
            int length = 1;
            while (length <= int(grid.width) && fits(p.x + length, p.y + length * line.dy)) ++length;
            if (length < straightRun) continue;
            for (int i = 0; i < length; ++i)
                straight[CellIndexAt(grid, WrapColumn(p.x + i, grid.width), p.y + i * line.dy)] = 1;
        }
    }
    long onRuns = 0;
    for (uint8_t s : straight) onRuns += s;
    return 100.0 * double(onRuns) / double(coastCells);
}

double MidlineWetterPoints(GridSize grid, const std::vector<Cell>& cells, const std::vector<size_t>& sites) {
    // With fewer than two sites there is no second-nearest site, and with no cells there is no
    // share to take.
    if (sites.size() < 2 || cells.empty()) return 0;
    std::vector<GridPoint> points;
    for (size_t site : sites) points.push_back(CellPoint(grid, site));
    const int width = grid.width;
    long water = 0, midline = 0, midlineWater = 0;
    for (size_t cell = 0; cell < cells.size(); ++cell) {
        const bool wet = !IsLand(cells[cell]);
        water += wet;
        const GridPoint p = CellPoint(grid, cell);
        // A sentinel far above any step distance, so the first site always replaces it.
        long first = 1L << 30, second = 1L << 30;
        for (const GridPoint& q : points) {
            const int across = std::abs(p.x - q.x);
            // Columns are measured the short way round the wrapping map, rows directly, and the
            // sum is halved by integer division; e.g. width 100, x 98 against 2 gives 4 across,
            // plus 6 rows, so 5 steps.
            const long steps = (std::min(across, width - across) + std::abs(p.y - q.y)) / 2;
            // This keeps the two smallest distances; two sites on the same cell make them equal.
            if (steps < first) second = first, first = steps;
            else if (steps < second) second = steps;
        }
        if (second - first > 1) continue;
        ++midline;
        midlineWater += wet;
    }
    if (midline == 0) return 0;
    // The midline's water share minus the whole map's, e.g. 60% against 40% gives 20 points.
    return 100.0 * double(midlineWater) / double(midline) - 100.0 * double(water) / double(cells.size());
}

// There is one entry per unordered pair, n(n-1)/2 of them, and none for fewer than two sites;
// sorting makes the key independent of the order of the sites.
std::vector<long> LayoutKey(GridSize grid, const std::vector<size_t>& sites) {
    std::vector<long> key;
    for (size_t a = 0; a < sites.size(); ++a) {
        for (size_t b = a + 1; b < sites.size(); ++b) key.push_back(StepDistance(grid, sites[a], sites[b]));
    }
    std::sort(key.begin(), key.end());
    return key;
}
