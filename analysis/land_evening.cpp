// SPDX-License-Identifier: MIT
#include "analysis/land_evening.h"

#include <algorithm>

#include "analysis/fairness.h"
#include "analysis/land_shape.h"
#include "analysis/terrain_heights.h"

namespace {

constexpr int evenPasses = 8;
constexpr int evenSlackPercent = 8;  // aim this far above the flat-land bar: flat land is at most all of it

// The land cells each site reaches over land within `radius` steps, and their count.
void CountReach(GridSize grid, const std::vector<size_t>& sites, const std::vector<uint8_t>& land, int radius,
                std::vector<std::vector<uint32_t>>& reached, std::vector<std::vector<uint8_t>>& steps,
                std::vector<long>& counts) {
    reached.assign(sites.size(), {});
    steps.assign(sites.size(), {});
    counts.assign(sites.size(), 0);
    std::vector<uint32_t> seen(land.size(), 0);
    for (size_t s = 0; s < sites.size(); ++s) {
        std::vector<uint32_t>& cells = reached[s];
        cells.push_back(uint32_t(sites[s]));
        steps[s].push_back(0);
        seen[sites[s]] = uint32_t(s + 1);
        for (size_t head = 0; head < cells.size(); ++head) {
            if (steps[s][head] >= radius) break;
            ForEachNeighbour(grid, cells[head], [&](size_t next) {
                if (seen[next] == s + 1 || land[next] == 0) return;
                seen[next] = uint32_t(s + 1);
                cells.push_back(uint32_t(next));
                steps[s].push_back(uint8_t(steps[s][head] + 1));
            });
        }
        counts[s] = long(cells.size());
    }
}

// Whether the land round `cell` stays in one piece without it: its land
// neighbours, walked round the cell, form one unbroken arc (neighbours next
// to each other on the walk are neighbours of each other).
bool IsSafeToSink(GridSize grid, const std::vector<uint8_t>& land, size_t cell) {
    const GridPoint p = CellPoint(grid, cell);
    int arcs = 0, onLand = 0;
    bool previous = false, first = false;
    for (int d = 0; d < neighbourCount; ++d) {
        const int y = p.y + neighbourDy[d];
        const bool here = y >= 0 && y < grid.height &&
                          land[CellIndexAt(grid, WrapColumn(p.x + neighbourDx[d], grid.width), y)] != 0;
        if (d == 0) first = here;
        if (here && (d == 0 || !previous)) ++arcs;
        onLand += here;
        previous = here;
    }
    if (previous && first && arcs > 1) --arcs;  // the arc through direction 0 wraps round
    return onLand > 0 && arcs == 1;
}

// Beside water, or on the two rows at the top or the bottom, whose neighbours
// cut off by the edge count as water.
bool HasWaterNeighbour(GridSize grid, const std::vector<uint8_t>& land, size_t cell) {
    const int y = CellPoint(grid, cell).y;
    if (y < 2 || y + 2 >= grid.height) return true;
    return HasNeighbour(grid, cell, [&](size_t next) { return land[next] == 0; });
}

// Sinks up to `wanted` coast cells of the site's reach that lie more than
// `inner` steps from every site; returns how many.
long SinkCoast(GridSize grid, const std::vector<uint32_t>& reached, const std::vector<int32_t>& fromSites, int inner,
               const std::vector<uint8_t>& purpose, const std::vector<int32_t>& relief,
               const std::vector<uint8_t>& fresh, long wanted, std::vector<uint8_t>& land) {
    long done = 0;
    // The lowest relief first, so that the coast keeps following it.
    std::vector<std::pair<int32_t, uint32_t>> order;
    for (size_t i = 1; i < reached.size(); ++i) order.push_back({relief[reached[i]], reached[i]});
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size() && done < wanted; ++i) {
        const size_t cell = order[i].second;
        // Another site's reach may have sunk it already in this pass.
        if (land[cell] == 0 || purpose[cell] != plainCell || fromSites[cell] <= inner || fresh[cell] != 0) continue;
        if (!HasWaterNeighbour(grid, land, cell) || !IsSafeToSink(grid, land, cell)) continue;
        land[cell] = 0;
        ++done;
    }
    return done;
}

// Sinks up to `wanted` coast cells anywhere that no site reaches within
// `radius` steps; returns how many.
// `lowestFirst` holds every cell, the lowest relief first.
long SinkFarCoast(GridSize grid, const std::vector<int32_t>& fromSites, int radius, const std::vector<uint8_t>& purpose,
                  const std::vector<uint32_t>& lowestFirst, const std::vector<uint8_t>& fresh, long wanted,
                  std::vector<uint8_t>& land) {
    long done = 0;
    for (size_t i = 0; i < lowestFirst.size() && done < wanted; ++i) {
        const size_t cell = lowestFirst[i];
        if (land[cell] == 0 || purpose[cell] != plainCell || fresh[cell] != 0) continue;
        if (fromSites[cell] >= 0 && fromSites[cell] <= radius) continue;
        if (!HasWaterNeighbour(grid, land, cell) || !IsSafeToSink(grid, land, cell)) continue;
        land[cell] = 0;
        ++done;
    }
    return done;
}

// Raises up to `wanted` water cells beside the site's reach, within
// `radius` of it and more than `inner` steps from every site, where only
// land of the site's own group is near; returns how many.
long RaiseCoast(GridSize grid, const std::vector<uint32_t>& reached, const std::vector<uint8_t>& steps,
                const std::vector<int32_t>& fromSites, int inner, int radius, int32_t group,
                const std::vector<int32_t>& groupOf, const std::vector<uint8_t>& keptWater,
                const std::vector<uint8_t>& purpose, const std::vector<int32_t>& relief, long wanted,
                std::vector<uint8_t>& land, std::vector<uint32_t>& raisedCells) {
    // The water beside the reach, the highest relief first.
    std::vector<std::pair<int32_t, uint32_t>> order;
    for (size_t i = 0; i < reached.size(); ++i) {
        if (steps[i] + 1 > radius || fromSites[reached[i]] + 1 <= inner) continue;
        ForEachNeighbour(grid, reached[i], [&](size_t next) {
            if (land[next] == 0) order.push_back({-relief[next], uint32_t(next)});
        });
    }
    std::sort(order.begin(), order.end());
    long done = 0;
    for (size_t i = 0; i < order.size() && done < wanted; ++i) {
        const size_t cell = order[i].second;
        if (land[cell] != 0 || keptWater[cell] != 0 || purpose[cell] != plainCell || groupOf[cell] != group) continue;
        const bool foreign =
            HasNeighbour(grid, cell, [&](size_t next) { return land[next] != 0 && groupOf[next] != group; });
        if (foreign) continue;
        land[cell] = 1;
        raisedCells.push_back(uint32_t(cell));
        ++done;
    }
    return done;
}

struct Evening {
    GridSize grid;
    const std::vector<size_t>& sites;
    const std::vector<int32_t>& groupOf;
    const std::vector<uint8_t>& keptWater;
    const std::vector<uint8_t>& purpose;
    std::vector<uint32_t> lowestFirst;  // every cell, the lowest relief first
    std::vector<uint8_t> fresh;         // raised in the pass under way
};

// Whether the land each site reaches within `radius` is even enough: the
// flat-land bar and `slack` points more.
bool IsEven(const Evening& e, const std::vector<uint8_t>& land, int radius, int slack, std::vector<long>& counts,
            std::vector<std::vector<uint32_t>>& reached, std::vector<std::vector<uint8_t>>& steps) {
    CountReach(e.grid, e.sites, land, radius, reached, steps, counts);
    const long least = *std::min_element(counts.begin(), counts.end());
    const long most = *std::max_element(counts.begin(), counts.end());
    return 100 * least >= (FlatBarPercent(radius) + slack) * most;
}

// One round of swaps at `radius`, touching no cell within `inner` steps of
// any site; returns how many cells came up (as many went under).
long SwapCoast(Evening& e, const std::vector<int32_t>& relief, const std::vector<int32_t>& fromSites, int radius,
               int inner, const std::vector<long>& counts, const std::vector<std::vector<uint32_t>>& reached,
               const std::vector<std::vector<uint8_t>>& steps, std::vector<uint8_t>& land) {
    const long least = *std::min_element(counts.begin(), counts.end());
    const long most = *std::max_element(counts.begin(), counts.end());
    const long aim = FlatBarPercent(radius) + evenSlackPercent;
    // Meet in the middle: the least gain what the most lose, cell for cell.
    const long gainTo = ((aim * most + 99) / 100 + least) / 2, loseTo = (least * 100 / aim + most) / 2;
    long gain = 0, loss = 0;
    for (long count : counts) {
        gain += std::max(0L, gainTo - count);
        loss += std::max(0L, count - loseTo);
    }
    const long budget = std::min(gain, loss);
    long raised = 0;
    std::vector<uint32_t> raisedCells;
    for (size_t s = 0; s < e.sites.size() && raised < budget; ++s) {
        if (counts[s] >= gainTo) continue;
        raised += RaiseCoast(e.grid, reached[s], steps[s], fromSites, inner, radius, e.groupOf[e.sites[s]], e.groupOf,
                             e.keptWater, e.purpose, relief, std::min(gainTo - counts[s], budget - raised), land,
                             raisedCells);
    }
    // What came up in this pass stays up: sinking it would undo the gain.
    for (uint32_t cell : raisedCells) e.fresh[cell] = 1;
    long sunk = 0;
    for (size_t s = 0; s < e.sites.size() && sunk < raised; ++s) {
        if (counts[s] > loseTo)
            sunk += SinkCoast(e.grid, reached[s], fromSites, inner, e.purpose, relief, e.fresh,
                              std::min(counts[s] - loseTo, raised - sunk), land);
    }
    // What could not be sunk near the most goes under where no site reaches, or comes down again.
    if (sunk < raised) sunk += SinkFarCoast(e.grid, fromSites, radius, e.purpose, e.lowestFirst, e.fresh, raised - sunk, land);
    while (sunk < raised) land[raisedCells[size_t(--raised)]] = 0;
    for (uint32_t cell : raisedCells) e.fresh[cell] = 0;
    return raised;
}

}  // namespace

void EvenLand(GridSize grid, const std::vector<size_t>& sites, const std::vector<int32_t>& groupOf,
              const std::vector<uint8_t>& keptWater, const std::vector<uint8_t>& purpose,
              const std::vector<int32_t>& relief, std::vector<uint8_t>& land) {
    Evening e{grid, sites, groupOf, keptWater, purpose, std::vector<uint32_t>(land.size()),
              std::vector<uint8_t>(land.size(), 0)};
    for (size_t cell = 0; cell < land.size(); ++cell) e.lowestFirst[cell] = uint32_t(cell);
    std::stable_sort(e.lowestFirst.begin(), e.lowestFirst.end(),
                     [&](uint32_t a, uint32_t b) { return relief[a] < relief[b]; });
    std::vector<std::vector<uint32_t>> reached;
    std::vector<std::vector<uint8_t>> steps;
    std::vector<long> counts;
    int inner = -1;
    for (int radius : profileRadii) {
        // Moving coast changes these little: worked out once a radius.
        std::vector<int32_t> fromSites, unused;
        StepFromSources(grid, sites, land, false, fromSites, unused);
        for (int pass = 0; pass < evenPasses; ++pass) {
            if (IsEven(e, land, radius, evenSlackPercent, counts, reached, steps)) break;
            if (SwapCoast(e, relief, fromSites, radius, inner, counts, reached, steps, land) == 0) break;
        }
        // Short still: nearer in too, each round kept only when the smaller radii stay even.
        for (int pass = 0; pass < evenPasses && inner >= 0; ++pass) {
            if (IsEven(e, land, radius, evenSlackPercent, counts, reached, steps)) break;
            const std::vector<uint8_t> before = land;
            if (SwapCoast(e, relief, fromSites, radius, -1, counts, reached, steps, land) == 0) break;
            bool kept = true;
            std::vector<std::vector<uint32_t>> innerReached;
            std::vector<std::vector<uint8_t>> innerSteps;
            std::vector<long> innerCounts;
            for (int r : profileRadii) {
                if (r < radius) kept = kept && IsEven(e, land, r, 1, innerCounts, innerReached, innerSteps);
            }
            if (!kept) {
                land = before;
                break;
            }
        }
        inner = radius;
    }
}
