// SPDX-License-Identifier: MIT
#include "analysis/fairness.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/median.h"

namespace {

constexpr int32_t unreached = -1;
constexpr int32_t tied = -2;  // a cell at the same distance from two sites or more

// Counts the land cells `start` reaches in at most `radius` land steps.
// `seen` holds a mark per cell; `mark` is new for this call.
long CountLocalLand(GridSize grid, const std::vector<Cell>& cells, size_t start, int radius,
                    std::vector<uint32_t>& seen, uint32_t mark, std::vector<size_t>& queue) {
    queue.clear();
    queue.push_back(start);
    seen[start] = mark;
    long land = IsLand(cells[start]) ? 1 : 0;
    size_t levelEnd = queue.size();
    size_t head = 0;
    for (int step = 0; step < radius && head < queue.size(); ++step) {
        for (; head < levelEnd; ++head) {
            size_t around[neighbourCount];
            const int n = NeighbourCells(grid, queue[head], around);
            for (int k = 0; k < n; ++k) {
                const size_t next = around[k];
                if (seen[next] == mark || !IsLand(cells[next])) continue;
                seen[next] = mark;
                ++land;
                queue.push_back(next);
            }
        }
        levelEnd = queue.size();
    }
    return land;
}

// The fewest steps from each site to another: a shortest path between two
// sites crosses, at some step, from cells nearest the one to cells nearest
// another, so the crossings found after one wave from all sites give it.
void FindNearestOpponents(GridSize grid, const std::vector<size_t>& siteCells, std::vector<SiteFairness>& sites) {
    std::vector<int32_t> distance, nearest;
    StepFromSources(grid, siteCells, {}, false, distance, nearest);
    for (size_t cell = 0; cell < distance.size(); ++cell) {
        if (nearest[cell] == unreached) continue;
        size_t around[neighbourCount];
        const int n = NeighbourCells(grid, cell, around);
        for (int k = 0; k < n; ++k) {
            const size_t other = around[k];
            if (nearest[other] == unreached || nearest[other] == nearest[cell]) continue;
            const long length = long(distance[cell]) + 1 + long(distance[other]);
            long& best = sites[size_t(nearest[cell])].nearestOpponent;
            if (best < 0 || length < best) best = length;
        }
    }
}

}  // namespace

bool IsLand(const Cell& cell) { return cell.height >= 1; }

void StepFromSources(GridSize grid, const std::vector<size_t>& sources, const std::vector<uint8_t>& passable,
                     bool markTies, std::vector<int32_t>& distance, std::vector<int32_t>& nearest) {
    const size_t count = size_t(grid.width) * (grid.height / 2);
    distance.assign(count, unreached);
    nearest.assign(count, unreached);
    std::vector<size_t> queue;
    queue.reserve(count);
    for (size_t s = 0; s < sources.size(); ++s) {
        if (distance[sources[s]] == 0) continue;  // the same cell twice: the first one keeps it
        distance[sources[s]] = 0;
        nearest[sources[s]] = int32_t(s);
        queue.push_back(sources[s]);
    }
    const bool everywhere = passable.empty();
    for (size_t head = 0; head < queue.size(); ++head) {
        const size_t cell = queue[head];
        const int32_t next = distance[cell] + 1;
        size_t around[neighbourCount];
        const int n = NeighbourCells(grid, cell, around);
        for (int k = 0; k < n; ++k) {
            const size_t other = around[k];
            if (!everywhere && passable[other] == 0) continue;
            if (distance[other] == unreached) {
                distance[other] = next;
                nearest[other] = nearest[cell];
                queue.push_back(other);
            } else if (markTies && distance[other] == next && nearest[other] != nearest[cell]) {
                // Every cell one step nearer is handled before this one is
                // passed on, so a tie is known before it spreads.
                nearest[other] = tied;
            }
        }
    }
}

Fairness MeasureFairness(GridSize grid, const Map& map, int radius) {
    const std::vector<Cell>& cells = map.cells;
    Fairness result;
    result.radius = radius;
    // No path through the map takes more steps than it has cells: a larger
    // radius measures the same.
    radius = int(std::min<size_t>(size_t(std::max(radius, 0)), cells.size()));
    result.territoryOf.assign(cells.size(), -1);
    if (!HoldsAllCells(map, grid)) return result;
    for (size_t cell = 0; cell < cells.size(); ++cell) {
        if (!cells[cell].landingSite) continue;
        const GridPoint p = CellPoint(grid, cell);
        result.sites.push_back(SiteFairness{cell, p.x, p.y, cells[cell].owner, 0, 0, -1});
    }
    std::vector<SiteFairness>& sites = result.sites;

    std::vector<uint32_t> seen(cells.size(), 0);
    std::vector<size_t> queue;
    for (size_t s = 0; s < sites.size(); ++s) {
        sites[s].localLand = CountLocalLand(grid, cells, sites[s].cell, radius, seen, uint32_t(s + 1), queue);
    }

    std::vector<size_t> siteCells;
    std::vector<uint8_t> land(cells.size());
    for (const SiteFairness& site : sites) siteCells.push_back(site.cell);
    for (size_t cell = 0; cell < cells.size(); ++cell) land[cell] = IsLand(cells[cell]) ? 1 : 0;
    std::vector<int32_t> distance, nearest;
    StepFromSources(grid, siteCells, land, true, distance, nearest);
    for (size_t cell = 0; cell < cells.size(); ++cell) {
        if (nearest[cell] < 0 || !IsLand(cells[cell])) continue;  // a site on water has no cell of its own
        result.territoryOf[cell] = nearest[cell];
        ++sites[size_t(nearest[cell])].territory;
    }

    if (sites.size() < 2) return result;
    FindNearestOpponents(grid, siteCells, sites);

    long leastLand = sites[0].localLand, mostLand = sites[0].localLand;
    double sum = 0, sumOfSquares = 0;
    std::vector<int64_t> opponents;
    for (const SiteFairness& site : sites) {
        leastLand = std::min(leastLand, site.localLand);
        mostLand = std::max(mostLand, site.localLand);
        sum += double(site.territory);
        sumOfSquares += double(site.territory) * double(site.territory);
        opponents.push_back(site.nearestOpponent);
    }
    if (mostLand > 0) result.localLandRatio = double(leastLand) / double(mostLand);
    if (sumOfSquares > 0) result.territoryJain = sum * sum / (double(sites.size()) * sumOfSquares);
    // Two sites are never on one cell, so every nearest opponent is a step or more away.
    result.opponentRatio = 2.0 * double(*std::min_element(opponents.begin(), opponents.end())) /
                           double(TwiceMedian(opponents));
    return result;
}
