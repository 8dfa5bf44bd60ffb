// SPDX-License-Identifier: MIT
#include "analysis/fairness.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>

#include "analysis/median.h"

namespace {

constexpr int32_t unreached = -1;
constexpr int32_t tied = -2;  // a cell at the same distance from two sites or more

// Walks from `start` over land cells, `farthest` steps at most, and counts
// per step how many land and flat cells it reaches for the first time.
// `seen` holds a mark per cell; `mark` is new for this call.
void CountByStep(GridSize grid, const std::vector<Cell>& cells, size_t start, int farthest, std::vector<uint32_t>& seen,
                 uint32_t mark, std::vector<size_t>& queue, std::vector<long>& land, std::vector<long>& flat) {
    land.assign(size_t(farthest) + 1, 0);
    flat.assign(size_t(farthest) + 1, 0);
    queue.clear();
    queue.push_back(start);
    seen[start] = mark;
    land[0] = IsLand(cells[start]) ? 1 : 0;
    flat[0] = IsFlatLand(cells[start]) ? 1 : 0;
    size_t levelEnd = queue.size();
    size_t head = 0;
    for (int step = 1; step <= farthest && head < queue.size(); ++step) {
        for (; head < levelEnd; ++head) {
            ForEachNeighbour(grid, queue[head], [&](size_t next) {
                if (seen[next] == mark || !IsLand(cells[next])) return;
                seen[next] = mark;
                ++land[size_t(step)];
                if (IsFlatLand(cells[next])) ++flat[size_t(step)];
                queue.push_back(next);
            });
        }
        levelEnd = queue.size();
    }
}

// Cells `start` reached within `radius` steps, from the counts per step.
long Within(const std::vector<long>& perStep, int radius) {
    long sum = 0;
    for (size_t step = 0; step < perStep.size() && step <= size_t(radius); ++step) sum += perStep[step];
    return sum;
}

// The fewest steps from each site to another over `passable` cells (every
// cell when it is empty), for sites on passable cells: a shortest path
// between two sites crosses, at some step, from cells nearest the one to
// cells nearest another, so the crossings found after one wave from all
// sites give it.
void FindNearestOpponents(GridSize grid, const std::vector<size_t>& siteCells, const std::vector<uint8_t>& passable,
                          std::vector<long>& nearestOpponent) {
    std::vector<int32_t> distance, nearest;
    StepFromSources(grid, siteCells, passable, false, distance, nearest);
    nearestOpponent.assign(siteCells.size(), -1);
    for (size_t cell = 0; cell < distance.size(); ++cell) {
        if (nearest[cell] == unreached) continue;
        ForEachNeighbour(grid, cell, [&](size_t other) {
            if (nearest[other] == unreached || nearest[other] == nearest[cell]) return;
            const long length = long(distance[cell]) + 1 + long(distance[other]);
            long& best = nearestOpponent[size_t(nearest[cell])];
            if (best < 0 || length < best) best = length;
        });
    }
}

// The same over land: between sites on land by one wave; a site on water
// starts a walk of its own over land, and no walk ever ends on one.
std::vector<long> FindNearestOpponentsByLand(GridSize grid, const std::vector<size_t>& siteCells,
                                             const std::vector<uint8_t>& isLand) {
    std::vector<long> byLand(siteCells.size(), -1);
    std::vector<size_t> onLand, onWater;
    for (size_t s = 0; s < siteCells.size(); ++s) (isLand[siteCells[s]] ? onLand : onWater).push_back(s);
    std::vector<size_t> landCells;
    for (size_t s : onLand) landCells.push_back(siteCells[s]);
    std::vector<long> landOnes;
    FindNearestOpponents(grid, landCells, isLand, landOnes);
    for (size_t k = 0; k < onLand.size(); ++k) byLand[onLand[k]] = landOnes[k];
    std::vector<int32_t> distance, nearest;
    for (size_t s : onWater) {
        StepFromSources(grid, {siteCells[s]}, isLand, false, distance, nearest);
        for (size_t o : onLand) {
            const long steps = distance[siteCells[o]];
            if (steps >= 0 && (byLand[s] < 0 || steps < byLand[s])) byLand[s] = steps;
        }
    }
    return byLand;
}

// min / max, empty when the max is 0.
std::optional<double> MinOverMax(const std::vector<long>& values) {
    if (values.empty()) return std::nullopt;
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    if (*most <= 0) return std::nullopt;
    return double(*least) / double(*most);
}

// The narrowest way, over the cells of `landmass`, from the cells of the
// joined pieces to a cell of a piece not yet joined: the fewest eroded cells
// crossed (a breadth-first walk that takes surviving cells at no cost).
// Returns the cell reached, or SIZE_MAX when none is; `parent` leads back.
size_t NarrowestWay(GridSize grid, const std::vector<int32_t>& landmassOf, int landmass,
                    const std::vector<uint8_t>& eroded, const std::vector<size_t>& from,
                    const std::vector<uint8_t>& isTarget, std::vector<size_t>& parent) {
    std::vector<int32_t> cost(landmassOf.size(), INT32_MAX);
    std::vector<uint8_t> done(landmassOf.size(), 0);
    parent.assign(landmassOf.size(), SIZE_MAX);
    std::deque<size_t> queue;
    for (size_t cell : from) {
        cost[cell] = eroded[cell];
        queue.push_back(cell);
    }
    while (!queue.empty()) {
        const size_t cell = queue.front();
        queue.pop_front();
        if (done[cell]) continue;
        done[cell] = 1;
        if (isTarget[cell]) return cell;
        ForEachNeighbour(grid, cell, [&](size_t next) {
            if (landmassOf[next] != landmass) return;
            const int32_t nextCost = cost[cell] + eroded[next];
            if (nextCost >= cost[next]) return;
            cost[next] = nextCost;
            parent[next] = cell;
            if (eroded[next]) queue.push_back(next);
            else queue.push_front(next);
        });
    }
    return SIZE_MAX;
}

// Finds the thin connections of every landmass with two sites or more.
std::vector<ThinConnection> FindThinConnections(GridSize grid, const std::vector<Cell>& cells,
                                                const std::vector<SiteFairness>& sites) {
    std::vector<ThinConnection> thin;
    std::vector<int32_t> landmassOf;
    LabelLandmasses(grid, cells, landmassOf);
    std::vector<uint8_t> isLand(cells.size()), eroded(cells.size(), 0);
    std::vector<Cell> survivors(cells.size(), Cell(0, 0, false));
    std::vector<size_t> surviving;
    for (size_t cell = 0; cell < cells.size(); ++cell) isLand[cell] = IsLand(cells[cell]) ? 1 : 0;
    for (size_t cell = 0; cell < cells.size(); ++cell) {
        if (!isLand[cell]) continue;
        // Beyond the top and bottom edges is no land to walk on: a cell that
        // touches them erodes as a coast does.
        const int y = CellPoint(grid, cell).y;
        const bool onEdge = y < 2 || y + 2 >= int(grid.height);
        eroded[cell] = onEdge || HasNeighbour(grid, cell, [&](size_t next) { return !isLand[next]; }) ? 1 : 0;
        if (eroded[cell]) continue;
        survivors[cell].height = 1;
        surviving.push_back(cell);
    }
    std::vector<int32_t> pieceOf;
    const int pieces = LabelLandmasses(grid, survivors, pieceOf);
    // A site on an eroded cell goes with the nearest surviving piece of its
    // landmass; on a landmass erosion takes whole, each site is a piece alone.
    std::vector<int32_t> distance, nearest;
    StepFromSources(grid, surviving, isLand, false, distance, nearest);
    std::vector<int> sitePiece(sites.size(), 0);
    for (size_t s = 0; s < sites.size(); ++s) {
        const size_t cell = sites[s].cell;
        if (!isLand[cell]) continue;
        sitePiece[s] = nearest[cell] >= 0 ? pieceOf[surviving[size_t(nearest[cell])]] : pieces + 1 + int(s);
    }
    std::vector<std::vector<size_t>> cellsOf(size_t(pieces) + 1 + sites.size());
    for (size_t cell : surviving) cellsOf[size_t(pieceOf[cell])].push_back(cell);
    for (size_t s = 0; s < sites.size(); ++s) {
        if (sitePiece[s] > pieces) cellsOf[size_t(sitePiece[s])].push_back(sites[s].cell);
    }

    std::vector<int> landmassesWithSites;
    for (const SiteFairness& site : sites) {
        if (site.landmass > 0 && std::find(landmassesWithSites.begin(), landmassesWithSites.end(), site.landmass) ==
                                     landmassesWithSites.end())
            landmassesWithSites.push_back(site.landmass);
    }
    std::vector<size_t> parent;
    for (int landmass : landmassesWithSites) {
        // Each piece holding sites, by its first site.
        std::vector<size_t> firstSite;
        for (size_t s = 0; s < sites.size(); ++s) {
            if (landmassOf[sites[s].cell] != landmass) continue;
            const bool known = std::any_of(firstSite.begin(), firstSite.end(),
                                           [&](size_t f) { return sitePiece[f] == sitePiece[s]; });
            if (!known) firstSite.push_back(s);
        }
        if (firstSite.size() < 2) continue;
        std::vector<size_t> joined = cellsOf[size_t(sitePiece[firstSite[0]])];
        std::vector<uint8_t> isTarget(cells.size(), 0);
        for (size_t k = 1; k < firstSite.size(); ++k) {
            for (size_t cell : cellsOf[size_t(sitePiece[firstSite[k]])]) isTarget[cell] = 1;
        }
        std::vector<int> pieceAt(cells.size(), -1);
        for (size_t f : firstSite) {
            for (size_t cell : cellsOf[size_t(sitePiece[f])]) pieceAt[cell] = sitePiece[f];
        }
        for (size_t k = 1; k < firstSite.size(); ++k) {
            const size_t reached = NarrowestWay(grid, landmassOf, landmass, eroded, joined, isTarget, parent);
            if (reached == SIZE_MAX) break;  // cannot happen on one landmass
            ThinConnection connection{landmass, 0, 0, {}};
            size_t cell = reached;
            for (; parent[cell] != SIZE_MAX; cell = parent[cell]) {
                if (eroded[cell]) connection.cells.push_back(cell);
            }
            if (eroded[cell]) connection.cells.push_back(cell);
            std::reverse(connection.cells.begin(), connection.cells.end());
            // Name the sites of either piece nearest the way's ends: the
            // piece's first site may be across the continent.
            const auto NearestOfPiece = [&](int piece, size_t end) {
                size_t best = SIZE_MAX;
                for (size_t s = 0; s < sites.size(); ++s) {
                    if (sitePiece[s] != piece) continue;
                    if (best == SIZE_MAX || StepDistance(grid, sites[s].cell, end) < StepDistance(grid, sites[best].cell, end))
                        best = s;
                }
                return best;
            };
            const size_t firstEnd = connection.cells.empty() ? cell : connection.cells.front();
            const size_t lastEnd = connection.cells.empty() ? reached : connection.cells.back();
            connection.siteA = NearestOfPiece(pieceAt[cell], firstEnd);
            connection.siteB = NearestOfPiece(pieceAt[reached], lastEnd);
            thin.push_back(connection);
            for (size_t c : cellsOf[size_t(pieceAt[reached])]) {
                isTarget[c] = 0;
                joined.push_back(c);
            }
        }
    }
    return thin;
}

}  // namespace

bool IsLand(const Cell& cell) { return cell.height >= 1; }
bool IsFlatLand(const Cell& cell) { return cell.height == 1 || cell.height == 2; }

std::vector<int> ProfileWith(int extra) {
    std::vector<int> radii(std::begin(profileRadii), std::end(profileRadii));
    if (std::find(radii.begin(), radii.end(), extra) == radii.end()) radii.push_back(extra);
    std::sort(radii.begin(), radii.end());
    return radii;
}

std::optional<double> MinOverMedian(const std::vector<long>& values) {
    if (values.size() < 2) return std::nullopt;
    const int64_t twiceMedian = TwiceMedian(std::vector<int64_t>(values.begin(), values.end()));
    if (twiceMedian <= 0) return std::nullopt;
    return 2.0 * double(*std::min_element(values.begin(), values.end())) / double(twiceMedian);
}

int LabelLandmasses(GridSize grid, const std::vector<Cell>& cells, std::vector<int32_t>& landmassOf) {
    landmassOf.assign(cells.size(), 0);
    int count = 0;
    std::vector<size_t> stack;
    for (size_t first = 0; first < cells.size(); ++first) {
        if (landmassOf[first] != 0 || !IsLand(cells[first])) continue;
        landmassOf[first] = ++count;
        stack.push_back(first);
        while (!stack.empty()) {
            const size_t cell = stack.back();
            stack.pop_back();
            ForEachNeighbour(grid, cell, [&](size_t next) {
                if (landmassOf[next] != 0 || !IsLand(cells[next])) return;
                landmassOf[next] = count;
                stack.push_back(next);
            });
        }
    }
    return count;
}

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
        ForEachNeighbour(grid, cell, [&](size_t other) {
            if (!everywhere && passable[other] == 0) return;
            if (distance[other] == unreached) {
                distance[other] = next;
                nearest[other] = nearest[cell];
                queue.push_back(other);
            } else if (markTies && distance[other] == next && nearest[other] != nearest[cell]) {
                // Every cell one step nearer is handled before this one is
                // passed on, so a tie is known before it spreads.
                nearest[other] = tied;
            }
        });
    }
}

Fairness MeasureFairness(GridSize grid, const Map& map, int radius, const std::vector<int>& radii) {
    const std::vector<Cell>& cells = map.cells;
    Fairness result;
    result.radius = radius;
    result.radii = radii;
    // No path through the map takes more steps than it has cells: a larger
    // radius measures the same, and the walks need go no further.
    const auto reach = [&](int r) { return int(std::min<size_t>(size_t(std::max(r, 0)), cells.size())); };
    result.territoryOf.assign(cells.size(), -1);
    if (!HoldsAllCells(map, grid)) return result;
    std::vector<int32_t> landmassOf;
    result.landmasses = LabelLandmasses(grid, cells, landmassOf);
    for (size_t cell = 0; cell < cells.size(); ++cell) {
        if (!cells[cell].landingSite) continue;
        const GridPoint p = CellPoint(grid, cell);
        result.sites.push_back(SiteFairness{cell, p.x, p.y, cells[cell].owner, 0, 0, -1, -1, {}, landmassOf[cell], 0});
    }
    std::vector<SiteFairness>& sites = result.sites;

    int farthest = reach(radius);
    for (int r : radii) farthest = std::max(farthest, reach(r));
    std::vector<uint32_t> seen(cells.size(), 0);
    std::vector<size_t> queue;
    std::vector<long> land, flat;
    for (size_t s = 0; s < sites.size(); ++s) {
        CountByStep(grid, cells, sites[s].cell, farthest, seen, uint32_t(s + 1), queue, land, flat);
        sites[s].localLand = Within(land, radius);
        for (int r : radii) sites[s].flatLand.push_back(Within(flat, r));
    }

    std::vector<size_t> siteCells;
    std::vector<uint8_t> isLand(cells.size());
    for (const SiteFairness& site : sites) siteCells.push_back(site.cell);
    for (size_t cell = 0; cell < cells.size(); ++cell) isLand[cell] = IsLand(cells[cell]) ? 1 : 0;
    std::vector<int32_t> distance, nearest;
    StepFromSources(grid, siteCells, isLand, true, distance, nearest);
    for (size_t cell = 0; cell < cells.size(); ++cell) {
        if (nearest[cell] < 0 || !IsLand(cells[cell])) continue;  // a site on water has no cell of its own
        result.territoryOf[cell] = nearest[cell];
        ++sites[size_t(nearest[cell])].territory;
        if (IsFlatLand(cells[cell])) ++sites[size_t(nearest[cell])].territoryFlat;
    }

    if (sites.size() < 2) return result;
    std::vector<long> anyWay;
    FindNearestOpponents(grid, siteCells, {}, anyWay);
    const std::vector<long> byLand = FindNearestOpponentsByLand(grid, siteCells, isLand);
    std::vector<long> localLand, territoryFlat;
    double sum = 0, sumOfSquares = 0;
    for (size_t s = 0; s < sites.size(); ++s) {
        sites[s].nearestOpponent = anyWay[s];
        sites[s].nearestOpponentByLand = byLand[s];
        localLand.push_back(sites[s].localLand);
        territoryFlat.push_back(sites[s].territoryFlat);
        sum += double(sites[s].territory);
        sumOfSquares += double(sites[s].territory) * double(sites[s].territory);
    }
    result.localLandRatio = MinOverMax(localLand);
    for (size_t r = 0; r < radii.size(); ++r) {
        std::vector<long> flatLand;
        for (const SiteFairness& site : sites) flatLand.push_back(site.flatLand[r]);
        result.flatRatio.push_back(MinOverMax(flatLand));
    }
    result.territoryFlatRatio = MinOverMax(territoryFlat);
    if (sumOfSquares > 0) result.territoryJain = sum * sum / (double(sites.size()) * sumOfSquares);
    // Two sites are never on one cell, so every nearest opponent is a step or more away.
    result.opponentRatio = MinOverMedian(anyWay);
    return result;
}

int ReachOfSites(const Fairness& fairness) {
    std::vector<int64_t> nearest;
    for (const SiteFairness& site : fairness.sites) {
        if (site.nearestOpponent >= 0) nearest.push_back(site.nearestOpponent);
    }
    if (nearest.empty()) return smallestReach;
    // Half the median, rounded down: a quarter of twice the median.
    return int(std::max<int64_t>(smallestReach, TwiceMedian(nearest) / 4));
}

Reach MeasureReach(GridSize grid, const Map& map, const Fairness& fairness) {
    Reach result;
    result.reach = ReachOfSites(fairness);
    for (int r = firstReachRadius; r <= result.reach; ++r) result.radii.push_back(r);
    const std::vector<Cell>& cells = map.cells;
    if (!HoldsAllCells(map, grid)) return result;
    const std::vector<SiteFairness>& sites = fairness.sites;
    result.flatLand.assign(result.radii.size(), std::vector<long>(sites.size(), 0));
    std::vector<uint32_t> seen(cells.size(), 0);
    std::vector<size_t> queue;
    std::vector<long> land, flat;
    // No path through the map takes more steps than it has cells.
    const int farthest = int(std::min<size_t>(size_t(result.reach), cells.size()));
    for (size_t s = 0; s < sites.size(); ++s) {
        CountByStep(grid, cells, sites[s].cell, farthest, seen, uint32_t(s + 1), queue, land, flat);
        for (size_t r = 0; r < result.radii.size(); ++r) result.flatLand[r][s] = Within(flat, result.radii[r]);
    }
    for (const std::vector<long>& atRadius : result.flatLand) {
        result.ratio.push_back(sites.size() < 2 ? std::nullopt : MinOverMax(atRadius));
    }
    result.thin = FindThinConnections(grid, cells, sites);
    return result;
}
