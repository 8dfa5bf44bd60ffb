// SPDX-License-Identifier: MIT
#include "analysis/land_shape.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <queue>

#include "analysis/fairness.h"
#include "analysis/land_evening.h"
#include "analysis/round_distance.h"

// How the land is laid out:
// 1. Every cell goes to the site it is cheapest to walk to, where walking over
//    high relief is cheap: the regions meet in the relief's valleys.
// 2. Regions are joined into groups as the layout asks (none for islands,
//    pairs and threes for continents, all for pangaea) along their cheapest
//    crossings, and each crossing's path becomes a land bridge. Where two
//    groups meet, a line of cells is kept as water, widened here and there
//    by a noise so that the channel wanders and varies in width.
// 3. Every site gets its start area and the same share of the land, grown
//    outwards from it into its group over the highest relief first, pulled
//    back towards the site the further it goes: the coast follows the relief.
// 4. A mountain island and a deep sea are set aside first when the heights
//    would otherwise find no room for the highest and lowest levels.

namespace {

// Walking costs: a step over the lowest relief costs three times one over the highest.
constexpr int32_t stepCostBase = 8;
constexpr int stepCostShift = 11;  // noiseTop >> 11 = 31 more for the lowest relief
// Up to 63 more where water parts the groups: strong enough that the line
// halfway between two sites wanders with the noise rather than running
// straight; up to 31 where no water follows it.
constexpr int roughnessShift = 10, landRoughnessShift = 11;
constexpr size_t costRing = 2048;  // more than the dearest step
// Land midway between two sites counts as this much higher relief, less
// and less over this many steps off the middle.
constexpr int32_t sharedGroundBonus = noiseTop / 4;
constexpr long sharedGroundFade = 4;
// Land near its own site counts as this much higher relief, less and less
// out to the widest radius of the fairness profile: a site's land stays round it.
constexpr int32_t homeBonus = noiseTop / 2;
constexpr long widestHome = profileRadii[std::size(profileRadii) - 1];
// A round patch of radius r steps holds about 2 pi r^2 cells.
constexpr long roundPatchCells = 6;
constexpr int deepCore = 3;  // a water cell this many steps clear of land can be the deepest
constexpr int peakCore = 4;  // a land cell this many steps clear of water can be the highest
// The mountain island's core lies this many steps further from the start
// areas than its radius, or at least islandLeastSiteGap when there is no room;
// its cells stay more than islandStartGap steps beyond a start area, and its
// core islandEdgeGap steps clear of the map's top and bottom edges.
constexpr int islandSiteGap = 4, islandLeastSiteGap = 2;
constexpr int islandStartGap = 2;
constexpr int islandEdgeGap = 2;
// The ragged rim grown round the island's core holds 1 / islandRimDivisor as many cells again.
constexpr size_t islandRimDivisor = 2;
// A step further from the sites outweighs any difference in relief.
constexpr int64_t stepsBeforeRelief = int64_t(noiseTop) + 1;

// The whole square root, by Newton's method on whole numbers.
long SquareRoot(long n) {
    if (n < 2) return n;
    long x = n, y = (x + 1) / 2;
    while (y < x) x = y, y = (x + n / x) / 2;
    return x;
}

// How far apart two cells lie in columns (round the wrap, whichever way is
// shorter) and in rows.
struct Apart {
    long dx, dy;
};
Apart ApartOf(GridSize grid, size_t a, size_t b) {
    const GridPoint p = CellPoint(grid, a), q = CellPoint(grid, b);
    const long dx = std::labs(long(p.x) - q.x);
    return Apart{std::min(dx, long(grid.width) - dx), std::labs(long(p.y) - q.y)};
}

// Steps times roundOne measured straight across the grid rather than step
// by step: its balls are round where those of steps are diamonds, and they
// hold the balls of steps of the same radius.
constexpr long roundOne = 16;
long RoundDistance(GridSize grid, size_t a, size_t b) {
    const Apart d = ApartOf(grid, a, b);
    return SquareRoot(roundOne * roundOne * (d.dx * d.dx + d.dy * d.dy) / 4);
}

// The bonus of land near its own site by the offset from the site, measured
// straight across the grid rather than step by step, so that its contours
// are round where those of steps are diamonds.
struct HomeBonus {
    long reach;                  // offsets up to this many columns and rows count
    std::vector<int32_t> table;  // (reach + 1) ^ 2 entries, by |dy| then |dx|

    int32_t At(GridSize grid, size_t cell, size_t site) const {
        const Apart d = ApartOf(grid, cell, site);
        if (d.dx > reach || d.dy > reach) return 0;
        return table[size_t(d.dy * (reach + 1) + d.dx)];
    }
};

HomeBonus MakeHomeBonus(long share) {
    constexpr long fine = roundOne;
    // Out to the radius of a round patch as large as the share.
    long homeSteps = 1;
    while (homeSteps < widestHome && roundPatchCells * homeSteps * homeSteps < share) ++homeSteps;
    HomeBonus home{2 * homeSteps, {}};
    for (long dy = 0; dy <= home.reach; ++dy) {
        for (long dx = 0; dx <= home.reach; ++dx) {
            const long away = SquareRoot(fine * fine * (dx * dx + dy * dy) / 4);
            home.table.push_back(int32_t(homeBonus * std::max(0L, homeSteps * fine - away) / (homeSteps * fine)));
        }
    }
    return home;
}

// Calls `visit` with every cell of the site's start area: round, so that no
// coast or line between regions runs straight along it, and holding every
// cell within `radius` steps.
void ForStartArea(GridSize grid, size_t site, int radius, const std::function<void(size_t)>& visit) {
    const GridPoint p = CellPoint(grid, site);
    const int reach = 2 * radius;
    for (int dy = -reach; dy <= reach; ++dy) {
        const int y = p.y + dy;
        if (y < 0 || y >= grid.height) continue;
        for (int dx = -reach; dx <= reach; ++dx) {
            if (((dx + dy) & 1) != 0 || dx * dx + dy * dy > reach * reach + reach) continue;
            visit(CellIndexAt(grid, WrapColumn(p.x + dx, grid.width), y));
        }
    }
}

// A walk's cost onto a cell: cheap over high relief, with a roughness of
// finer noise so that no line between regions runs straight; counted as
// round distances, so that those lines do not settle along the diagonals.
int32_t StepCost(int32_t relief, uint8_t roughness, size_t cell, size_t next) {
    return (stepCostBase + ((noiseTop - relief) >> stepCostShift) + roughness) * RoundStepBetween(cell, next);
}

struct Regions {
    std::vector<int32_t> owner;    // the site whose region the cell is in
    std::vector<int32_t> cost;     // walking cost from that site
    std::vector<uint32_t> toward;  // the previous cell on that walk
};

// Dijkstra's walk from all sites at once, with buckets: the costs are small
// whole numbers. Every cell within `startRadius` of a site starts as its
// own, so that no line between regions cuts a start area.
Regions GrowRegions(GridSize grid, const std::vector<size_t>& sites, int startRadius,
                    const std::vector<int32_t>& relief, const std::vector<uint8_t>& roughness) {
    const size_t count = relief.size();
    Regions regions{std::vector<int32_t>(count, -1), std::vector<int32_t>(count, INT32_MAX),
                    std::vector<uint32_t>(count, 0)};
    std::vector<std::vector<uint32_t>> ring(costRing);
    long pending = 0;
    for (size_t s = 0; s < sites.size(); ++s) {
        ForStartArea(grid, sites[s], startRadius, [&](size_t cell) {
            if (regions.owner[cell] >= 0) return;
            regions.cost[cell] = 0;
            regions.owner[cell] = int32_t(s);
            regions.toward[cell] = uint32_t(cell);  // a walk back ends in the start area, which is all land
            ring[0].push_back(uint32_t(cell));
            ++pending;
        });
    }
    for (int32_t current = 0; pending > 0; ++current) {
        std::vector<uint32_t>& bucket = ring[size_t(current) % costRing];
        for (size_t i = 0; i < bucket.size(); ++i, --pending) {
            const size_t cell = bucket[i];
            if (regions.cost[cell] != current) continue;
            ForEachNeighbour(grid, cell, [&](size_t next) {
                const int32_t cost = current + StepCost(relief[next], roughness[next], cell, next);
                if (cost >= regions.cost[next]) return;
                regions.cost[next] = cost;
                regions.owner[next] = regions.owner[cell];
                regions.toward[next] = uint32_t(cell);
                ring[size_t(cost) % costRing].push_back(uint32_t(next));
                ++pending;
            });
        }
        bucket.clear();
    }
    return regions;
}

// The cheapest step from one region into another.
struct Crossing {
    int64_t cost;
    int32_t a, b;   // the regions, a < b
    uint32_t from;  // in a
    uint32_t to;    // in b
};

std::vector<Crossing> FindCrossings(GridSize grid, const Regions& regions, const std::vector<int32_t>& relief,
                                    const std::vector<uint8_t>& roughness) {
    std::map<std::pair<int32_t, int32_t>, Crossing> best;
    for (size_t cell = 0; cell < relief.size(); ++cell) {
        ForEachNeighbour(grid, cell, [&](size_t next) {
            const int32_t a = regions.owner[cell], b = regions.owner[next];
            if (a >= b) return;
            const int64_t cost = int64_t(regions.cost[cell]) + regions.cost[next] +
                                 StepCost(relief[next], roughness[next], cell, next);
            const auto key = std::make_pair(a, b);
            const auto found = best.find(key);
            if (found == best.end() || cost < found->second.cost)
                best[key] = Crossing{cost, a, b, uint32_t(cell), uint32_t(next)};
        });
    }
    std::vector<Crossing> crossings;
    for (const auto& entry : best) crossings.push_back(entry.second);
    return crossings;
}

int32_t Root(std::vector<int32_t>& parent, int32_t x) {
    while (parent[size_t(x)] != x) x = parent[size_t(x)] = parent[size_t(parent[size_t(x)])];
    return x;
}

// Joins sites into groups along crossings, cheapest (with a random nudge)
// first; returns the crossings used, whose paths become bridges. `group`
// gets each site's group: the lowest site index in it.
std::vector<Crossing> GroupSites(LandLayout layout, std::vector<Crossing> crossings, size_t sites, Random& random,
                                 std::vector<int32_t>& group) {
    for (Crossing& c : crossings) c.cost += random.Below(uint32_t(c.cost / 2 + 1));
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& x, const Crossing& y) {
        return x.cost != y.cost ? x.cost < y.cost : x.a != y.a ? x.a < y.a : x.b < y.b;
    });
    std::vector<int32_t> parent(sites), size(sites, 1);
    for (size_t s = 0; s < sites; ++s) parent[s] = int32_t(s);
    std::vector<Crossing> used;
    const auto join = [&](const Crossing& c) {
        const int32_t ra = Root(parent, c.a), rb = Root(parent, c.b);
        parent[size_t(std::max(ra, rb))] = std::min(ra, rb);
        size[size_t(std::min(ra, rb))] += size[size_t(std::max(ra, rb))];
        used.push_back(c);
    };
    if (layout == LandLayout::pangaea || (layout == LandLayout::continents && sites < 4)) {
        for (const Crossing& c : crossings) {
            if (Root(parent, c.a) != Root(parent, c.b)) join(c);
        }
    } else if (layout == LandLayout::continents) {
        // Pairs first (threes too on larger maps, by the seed's choice) ...
        const int32_t most = 2 + (sites >= 8 ? int32_t(random.Below(2)) : 0);
        for (const Crossing& c : crossings) {
            const int32_t ra = Root(parent, c.a), rb = Root(parent, c.b);
            if (ra != rb && size[size_t(ra)] + size[size_t(rb)] <= most) join(c);
        }
        // ... then a site left alone joins its smallest neighbouring group.
        for (size_t s = 0; s < sites; ++s) {
            if (size[size_t(Root(parent, int32_t(s)))] != 1) continue;
            const Crossing* pick = nullptr;
            int32_t pickSize = INT32_MAX;
            for (const Crossing& c : crossings) {
                if (c.a != int32_t(s) && c.b != int32_t(s)) continue;
                const int32_t other = Root(parent, c.a == int32_t(s) ? c.b : c.a);
                if (size[size_t(other)] < pickSize) pick = &c, pickSize = size[size_t(other)];
            }
            if (pick != nullptr) join(*pick);
        }
    }
    group.resize(sites);
    for (size_t s = 0; s < sites; ++s) group[s] = Root(parent, int32_t(s));
    return used;
}

struct Work {
    GridSize grid;
    std::vector<uint8_t>& land;
    std::vector<uint8_t>& purpose;
    std::vector<uint8_t> water;      // 1: kept as water
    std::vector<int32_t> claimedBy;  // the site whose share a land cell is, -1 for none
    std::vector<int32_t> groupOf;    // per cell: its region's group, -1 with no sites
};

// Which cells stay water so that no two groups' land touch: of each pair of
// neighbours in different groups, the one in the lower group.
void KeepGroupsApart(Work& work) {
    for (size_t cell = 0; cell < work.land.size(); ++cell) {
        if (HasNeighbour(work.grid, cell, [&](size_t next) { return work.groupOf[next] > work.groupOf[cell]; }))
            work.water[cell] = 1;
    }
}

// Widens the water between groups by up to `channelPasses` cells on either
// side where the noise is highest, so that the channels vary in width; at
// most `budget` cells, so that the land still finds room, and none within
// `keepClear` steps of a site.
constexpr int channelPasses = 2;
void WidenChannels(Work& work, const std::vector<int32_t>& fromSites, int keepClear, const std::vector<int32_t>& noise,
                   long budget) {
    for (int pass = 0; pass < channelPasses && budget > 0; ++pass) {
        const int32_t above = noiseHalf - noiseTop / 8 + pass * (noiseTop / 5);
        std::vector<std::pair<int32_t, uint32_t>> wider;  // (-noise, cell): the highest noise first
        std::vector<uint8_t> offered(work.water.size(), 0);
        for (size_t cell = 0; cell < work.water.size(); ++cell) {
            if (work.water[cell] == 0 || work.groupOf[cell] < 0) continue;
            ForEachNeighbour(work.grid, cell, [&](size_t next) {
                if (offered[next] != 0 || work.water[next] != 0 || work.land[next] != 0 || noise[next] < above) return;
                if (fromSites[next] >= 0 && fromSites[next] <= keepClear) return;
                offered[next] = 1;
                wider.push_back({-noise[next], uint32_t(next)});
            });
        }
        if (long(wider.size()) > budget) {
            std::nth_element(wider.begin(), wider.begin() + budget, wider.end());
            wider.resize(size_t(budget));
        }
        for (const auto& entry : wider) work.water[entry.second] = 1;
        budget -= long(wider.size());
    }
}

// Lays each crossing's path back to both sites as land, claimed by the
// region's site; false when a bridge would join two groups.
bool LayBridges(Work& work, const std::vector<Crossing>& bridges, const Regions& regions) {
    for (const Crossing& c : bridges) {
        for (uint32_t cell : {c.from, c.to}) {
            while (true) {
                if (work.water[cell] != 0) {
                    // The line between groups moves over to the other group's side.
                    work.water[cell] = 0;
                    const bool joins = HasNeighbour(work.grid, cell, [&](size_t next) {
                        if (work.groupOf[next] == work.groupOf[cell]) return false;
                        if (work.land[next] != 0) return true;
                        work.water[next] = 1;
                        return false;
                    });
                    if (joins) return false;
                }
                work.land[cell] = 1;
                work.claimedBy[cell] = regions.owner[cell];
                work.purpose[cell] = bridgeCell;
                if (regions.toward[cell] == cell) break;
                cell = regions.toward[cell];
            }
        }
    }
    return true;
}

// The cell with the highest score among those `allowed`; false when none is.
bool BestCell(size_t count, const std::function<bool(size_t)>& allowed, const std::function<int64_t(size_t)>& score,
              size_t& best) {
    bool found = false;
    int64_t bestScore = 0;
    for (size_t cell = 0; cell < count; ++cell) {
        if (!allowed(cell)) continue;
        const int64_t s = score(cell);
        if (!found || s > bestScore) best = cell, bestScore = s, found = true;
    }
    return found;
}

// The least k with (2k + 1)^2 cells at or above `cells`.
int CoreFor(long cells) {
    int k = 0;
    while (BallCells(k) < cells) ++k;
    return k;
}

// Where the mountain island's middle goes: the cell furthest from the sites,
// the highest relief among those equally far; its core clear of the map's top
// and bottom edges when there is room, so that the edge cuts no mountain in
// half. False when no cell is far enough from the sites.
bool PlaceMountainIsland(const Work& work, const std::vector<int32_t>& fromSites, const std::vector<int32_t>& relief,
                         int core, int startRadius, size_t& middle) {
    const GridSize grid = work.grid;
    const int edgeRows = 2 * (core + islandEdgeGap);  // two rows a step
    const auto clearOfEdges = [&](size_t c) {
        const int y = CellPoint(grid, c).y;
        return y >= edgeRows && y < int(grid.height) - edgeRows;
    };
    const auto farFromSites = [&](size_t c) {
        return fromSites[c] < 0 || fromSites[c] >= core + islandSiteGap + startRadius;
    };
    // Nearer will do when there is no room further off: the island's cells keep clear of the start areas.
    const auto clearOfStarts = [&](size_t c) {
        return fromSites[c] < 0 || fromSites[c] >= core + islandLeastSiteGap + startRadius;
    };
    const auto score = [&](size_t c) { return int64_t(fromSites[c]) * stepsBeforeRelief + relief[c]; };
    const size_t count = work.land.size();
    return BestCell(count, [&](size_t c) { return clearOfEdges(c) && farFromSites(c); }, score, middle) ||
           BestCell(count, farFromSites, score, middle) || BestCell(count, clearOfStarts, score, middle);
}

// Lays the mountain island round `middle` as land: every cell within `core`
// steps (and round them), and a rim of half as many again grown outwards
// from them over the highest relief with a little chance mixed in, so that
// the coast is ragged and no part of it runs straight. Returns its cells.
std::vector<size_t> LayMountainIsland(Work& work, const std::vector<int32_t>& fromSites,
                                      const std::vector<int32_t>& relief, size_t middle, int core, int startRadius,
                                      Random& random) {
    const GridSize grid = work.grid;
    const size_t count = work.land.size();
    const auto fits = [&](size_t cell) {
        return (fromSites[cell] < 0 || fromSites[cell] > startRadius + islandStartGap) && work.land[cell] == 0;
    };
    std::vector<size_t> island;
    std::vector<uint8_t> taken(count, 0);
    using Entry = std::pair<int32_t, uint32_t>;
    std::priority_queue<Entry> frontier;
    const auto grow = [&](size_t cell) {
        taken[cell] = 1;
        island.push_back(cell);
        ForEachNeighbour(grid, cell, [&](size_t next) {
            // The relief and the chance weigh alike: each up to half the noise's range.
            if (!taken[next] && fits(next))
                frontier.push({relief[next] / 2 + int32_t(random.Below(uint32_t(noiseHalf))), uint32_t(next)});
        });
    };
    for (size_t cell = 0; cell < count; ++cell) {
        if (RoundDistance(grid, cell, middle) <= core * roundOne && fits(cell)) grow(cell);
    }
    for (size_t extra = island.size() / islandRimDivisor; extra > 0 && !frontier.empty();) {
        const size_t cell = frontier.top().second;
        frontier.pop();
        if (taken[cell]) continue;
        grow(cell);
        --extra;
    }
    for (size_t cell : island) {
        work.land[cell] = 1;
        work.water[cell] = 0;
        work.purpose[cell] = mountainCell;
    }
    return island;
}

// The summit: `peakCells` of the island's cells within `summit` steps of its
// middle, those of highest relief, so that the peak is no plain diamond; then
// rings of shoulder and flank round it, each at most one level lower than the
// one inside it.
void ShapeSummit(Work& work, const std::vector<size_t>& island, const std::vector<int32_t>& relief, size_t middle,
                 int summit, long peakCells) {
    std::vector<std::pair<int32_t, size_t>> tops;
    for (size_t cell : island) {
        if (StepDistance(work.grid, cell, middle) <= summit) tops.push_back({-relief[cell], cell});
    }
    std::sort(tops.begin(), tops.end());
    for (size_t i = 0; i < tops.size() && long(i) < peakCells; ++i) work.purpose[tops[i].second] = peakCell;
    for (const auto& ring : {std::pair<uint8_t, uint8_t>{peakCell, shoulderCell}, {shoulderCell, flankCell}}) {
        for (size_t cell : island) {
            if (work.purpose[cell] != ring.first) continue;
            ForEachNeighbour(work.grid, cell, [&](size_t next) {
                if (work.purpose[next] == mountainCell) work.purpose[next] = ring.second;
            });
        }
    }
}

// A mountain island far from the sites: a core wide enough for
// `peakCells` cells of the highest level, ragged by the relief, ringed by
// water. Returns its land cells, or -1 when there is no room.
long RaiseMountainIsland(Work& work, const std::vector<int32_t>& fromSites, const std::vector<int32_t>& relief,
                         long peakCells, int startRadius, Random& random) {
    const int summit = CoreFor(peakCells);
    const int core = peakCore + summit;
    size_t middle = 0;
    if (!PlaceMountainIsland(work, fromSites, relief, core, startRadius, middle)) return -1;
    const std::vector<size_t> island = LayMountainIsland(work, fromSites, relief, middle, core, startRadius, random);
    ShapeSummit(work, island, relief, middle, summit, peakCells);
    for (size_t cell : island) {
        ForEachNeighbour(work.grid, cell, [&](size_t next) {
            if (work.land[next] == 0) work.water[next] = 1;
        });
    }
    return long(island.size());
}

bool SinkDeepSea(Work& work, const std::vector<int32_t>& fromSites, const std::vector<int32_t>& relief,
                 long deepCells, int startRadius) {
    const int core = deepCore + CoreFor(deepCells);
    std::vector<size_t> taken;
    for (size_t cell = 0; cell < work.land.size(); ++cell) {
        if (work.land[cell] != 0) taken.push_back(cell);
    }
    std::vector<int32_t> fromLand = fromSites, unused;
    if (!taken.empty()) StepFromSources(work.grid, taken, {}, false, fromLand, unused);
    size_t middle = 0;
    const auto allowed = [&](size_t c) {
        return (fromSites[c] < 0 || fromSites[c] > core + startRadius + 1) && (taken.empty() || fromLand[c] > core);
    };
    if (!BestCell(work.land.size(), allowed,
                  [&](size_t c) { return int64_t(fromSites[c] < 0 ? 0 : fromSites[c]) * 8192 - relief[c]; }, middle))
        return false;
    // Round, holding every cell within `core` steps.
    for (size_t cell = 0; cell < work.land.size(); ++cell) {
        if (RoundDistance(work.grid, cell, middle) > core * roundOne) continue;
        work.water[cell] = 1;
        work.purpose[cell] = deepCell;
    }
    return true;
}

// Land between neighbours is shared ground where players meet, not a sea
// that parts them: a bonus for cells about equally far from their two
// nearest sites, fading over a few steps.
std::vector<int32_t> SharedGroundBonus(GridSize grid, const std::vector<size_t>& sites) {
    const size_t count = size_t(grid.width) * (grid.height / 2);
    std::vector<int32_t> shared(count, 0);
    if (sites.size() < 2) return shared;
    // Steps to the nearest and the second nearest site: one wave in which
    // every cell passes on the first two sites that reach it.
    std::vector<int32_t> first(count, -1), second(count, -1), firstSite(count, -1);
    std::vector<std::pair<uint32_t, int32_t>> queue;
    queue.reserve(2 * count);
    for (size_t s = 0; s < sites.size(); ++s) {
        if (firstSite[sites[s]] >= 0) continue;
        first[sites[s]] = 0;
        firstSite[sites[s]] = int32_t(s);
        queue.push_back({uint32_t(sites[s]), int32_t(s)});
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        const uint32_t cell = queue[head].first;  // not bound as a pair: the lambda below captures them
        const int32_t site = queue[head].second;
        const int32_t next = (firstSite[cell] == site ? first[cell] : second[cell]) + 1;
        ForEachNeighbour(grid, cell, [&](size_t other) {
            if (firstSite[other] < 0) {
                first[other] = next;
                firstSite[other] = site;
            } else if (firstSite[other] != site && second[other] < 0) {
                second[other] = next;
            } else {
                return;
            }
            queue.push_back({uint32_t(other), site});
        });
    }
    for (size_t cell = 0; cell < count; ++cell) {
        const long apart = second[cell] < 0 ? sharedGroundFade : second[cell] - first[cell];
        shared[cell] = int32_t(sharedGroundBonus * std::max(0L, sharedGroundFade - apart) / sharedGroundFade);
    }
    return shared;
}

// Grows every site's share in turns of one cell each, over the highest
// relief (and shared ground) reachable from its land.
void GrowShares(Work& work, const LandRequest& request, const std::vector<int32_t>& relief,
                const std::vector<int32_t>& siteGroup, const std::vector<long>& quota, std::vector<long>& grown) {
    const size_t players = request.sites.size();
    using Entry = uint64_t;  // (room - priority) << 32 | cell: the smallest is the best
    std::vector<std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>>> frontier(players);
    const auto allowed = [&](size_t cell, size_t s) {
        if (work.land[cell] != 0 || work.water[cell] != 0 || work.purpose[cell] != plainCell) return false;
        if (request.layout == LandLayout::pangaea) return true;
        return work.groupOf[cell] == siteGroup[s];
    };
    const std::vector<int32_t> shared = request.layout == LandLayout::islands
                                            ? std::vector<int32_t>(relief.size(), 0)
                                            : SharedGroundBonus(work.grid, request.sites);
    const HomeBonus home = MakeHomeBonus(quota.empty() ? 0 : quota[0]);
    const auto offer = [&](size_t from, size_t s) {
        ForEachNeighbour(work.grid, from, [&](size_t cell) {
            if (!allowed(cell, s)) return;
            const int64_t priority = relief[cell] + shared[cell] + home.At(work.grid, cell, request.sites[s]);
            frontier[s].push((Entry(int64_t(1) << 30) - Entry(priority)) << 32 | cell);
        });
    };
    for (size_t cell = 0; cell < work.land.size(); ++cell) {
        if (work.claimedBy[cell] >= 0) offer(cell, size_t(work.claimedBy[cell]));
    }
    // A site whose bridges took more than its share leaves that much less for the others.
    long left = 0;
    for (size_t s = 0; s < players; ++s) left += quota[s] - grown[s];
    for (bool any = true; any && left > 0;) {
        any = false;
        for (size_t s = 0; s < players && left > 0; ++s) {
            while (grown[s] < quota[s] && !frontier[s].empty()) {
                const size_t cell = size_t(frontier[s].top() & 0xFFFFFFFFu);
                frontier[s].pop();
                if (!allowed(cell, s)) continue;
                work.land[cell] = 1;
                work.claimedBy[cell] = int32_t(s);
                ++grown[s];
                --left;
                offer(cell, s);
                any = true;
                break;
            }
        }
    }
}

// Makes `count` more cells land where the relief is highest: first where
// they touch no site's land (islands of nobody's), then beside it.
bool AddFreeLand(Work& work, const std::vector<int32_t>& relief, long count) {
    if (count <= 0) return true;
    // The candidates by rank: touching no share first, the highest relief first.
    std::vector<int64_t> rank(work.land.size(), -1);
    std::vector<std::pair<int64_t, uint32_t>> order;
    for (size_t cell = 0; cell < work.land.size(); ++cell) {
        if (work.land[cell] != 0 || work.water[cell] != 0) continue;
        const bool besideShare = HasNeighbour(work.grid, cell, [&](size_t next) { return work.claimedBy[next] >= 0; });
        rank[cell] = (besideShare ? int64_t(1) << 32 : 0) + (noiseTop - relief[cell]);
        order.push_back({rank[cell], uint32_t(cell)});
    }
    if (long(order.size()) < count) return false;
    std::sort(order.begin(), order.end());
    // Grown in pieces from the best cells outwards, so that the land makes
    // islands rather than a scatter of single cells.
    std::priority_queue<std::pair<int64_t, uint32_t>, std::vector<std::pair<int64_t, uint32_t>>, std::greater<>> next;
    size_t seed = 0;
    for (long made = 0; made < count;) {
        if (next.empty()) {
            while (work.land[order[seed].second] != 0) ++seed;
            next.push(order[seed]);
        }
        const size_t cell = next.top().second;
        next.pop();
        if (work.land[cell] != 0) continue;
        work.land[cell] = 1;
        ++made;
        ForEachNeighbour(work.grid, cell, [&](size_t beside) {
            if (rank[beside] >= 0 && work.land[beside] == 0) next.push({rank[beside], uint32_t(beside)});
        });
    }
    return true;
}

}  // namespace

long BallCells(int steps) { return long(2 * steps + 1) * (2 * steps + 1); }

bool ShapeLand(const LandRequest& request, const std::vector<int32_t>& relief, Random& random, LandShape& out,
               std::string& why) {
    const GridSize grid = request.grid;
    const size_t count = relief.size();
    const size_t players = request.sites.size();
    out.land.assign(count, 0);
    out.purpose.assign(count, plainCell);
    Work work{grid, out.land, out.purpose, std::vector<uint8_t>(count, 0), std::vector<int32_t>(count, -1),
              std::vector<int32_t>(count, -1)};
    std::vector<int32_t> siteGroup;
    uint64_t channelSeed = 0;
    if (players > 0) {
        std::vector<uint8_t> roughness(count);
        channelSeed = random.Next();
        const std::vector<int32_t> fine = FractalNoise(grid, channelSeed, std::max(2, request.roughnessScale), 3);
        channelSeed = ~channelSeed;  // the channels' own noise, drawn without moving the random numbers on
        const int shift = request.layout == LandLayout::pangaea ? landRoughnessShift : roughnessShift;
        for (size_t cell = 0; cell < count; ++cell) roughness[cell] = uint8_t(fine[cell] >> shift);
        const Regions regions = GrowRegions(grid, request.sites, request.startRadius, relief, roughness);
        const std::vector<Crossing> bridges =
            GroupSites(request.layout, FindCrossings(grid, regions, relief, roughness), players, random, siteGroup);
        for (size_t cell = 0; cell < count; ++cell) work.groupOf[cell] = siteGroup[size_t(regions.owner[cell])];
        KeepGroupsApart(work);
        if (!LayBridges(work, bridges, regions)) {
            why = "a land bridge would join two groups of sites";
            return false;
        }
    }
    std::vector<int32_t> fromSites(count, -1), unused;
    if (players > 0) StepFromSources(grid, request.sites, {}, false, fromSites, unused);
    if (request.layout != LandLayout::pangaea && players > 1) {
        // A quarter of the water not yet kept so: the rest is for the sea, the deep and the mountain island.
        long spare = long(count) - request.landCells;
        for (size_t cell = 0; cell < count; ++cell) spare -= work.water[cell] != 0 && work.land[cell] == 0;
        WidenChannels(work, fromSites, request.startRadius + 2,
                      FractalNoise(grid, channelSeed, std::max(2, request.roughnessScale), 2), spare / 4);
    }
    const long levelCells = (long(count) + 399) / 400;  // 0.25 % of the map
    long reserved = 0;
    if (request.mountainIsland) {
        reserved = RaiseMountainIsland(work, fromSites, relief, levelCells, request.startRadius, random);
        if (reserved < 0 || reserved > request.landCells / 3) {
            why = "no room for a mountain island";
            return false;
        }
    }
    if (request.deepSea && !SinkDeepSea(work, fromSites, relief, levelCells, request.startRadius)) {
        why = "no room for a deep sea";
        return false;
    }
    // Start areas: all land, the site's own share; round, so that no coast
    // runs straight along them, and holding every cell within the radius.
    for (size_t s = 0; s < players; ++s) {
        ForStartArea(grid, request.sites[s], request.startRadius, [&](size_t cell) {
            if (work.water[cell] != 0 || (work.purpose[cell] != plainCell && work.purpose[cell] != bridgeCell)) return;
            if (work.claimedBy[cell] < 0) work.claimedBy[cell] = int32_t(s);
            work.land[cell] = 1;
            work.purpose[cell] = startCell;
        });
    }
    std::vector<long> grown(players, 0), quota(players, 0);
    long taken = reserved;
    for (size_t cell = 0; cell < count; ++cell) {
        if (work.claimedBy[cell] >= 0) ++grown[size_t(work.claimedBy[cell])], ++taken;
    }
    if (taken > request.landCells) {
        why = "the start areas alone need more land";
        return false;
    }
    const long shares = request.landCells - reserved;
    for (size_t s = 0; s < players; ++s) quota[s] = shares / long(players) + (long(s) < shares % long(players) ? 1 : 0);
    if (players > 0) GrowShares(work, request, relief, siteGroup, quota, grown);
    long land = reserved;
    for (long g : grown) land += g;
    if (!AddFreeLand(work, relief, request.landCells - land)) {
        why = "no room for all the land";
        return false;
    }
    if (players >= 2) EvenLand(grid, request.sites, work.groupOf, work.water, out.purpose, relief, out.land);
    return true;
}
