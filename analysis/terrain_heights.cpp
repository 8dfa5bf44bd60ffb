// SPDX-License-Identifier: MIT
#include "analysis/terrain_heights.h"

#include <algorithm>

#include "map/brushes.h"
#include "analysis/fairness.h"
#include "analysis/map_noise.h"

namespace {

constexpr int16_t sandHeight = 1;
constexpr int16_t grassHeight = 2;
constexpr int16_t hillHeight = 3;
// Where ridges and the range mask together pass these, forest, rock and snow.
constexpr int32_t forestStrength = noiseTop * 50 / 100;
constexpr int32_t rockStrength = noiseTop * 59 / 100;
constexpr int32_t snowStrength = noiseTop * 67 / 100;
// Below this detail noise a low cell is sand rather than grass.
constexpr int32_t sandDetail = noiseTop * 30 / 100;
// Above this a sea floor is a bank one level shallower.
constexpr int32_t bankDetail = noiseTop * 70 / 100;
// A hill needs grass round it and sand round that before the coast.
constexpr int32_t hillFromWater = 3;
constexpr int evenPasses = 16;
constexpr int evenSlackPercent = 3;  // aim this far above the bar

// Steps from the nearest cell of the other kind, -1 when there is none.
std::vector<int32_t> StepsFromOther(GridSize grid, const std::vector<uint8_t>& land, uint8_t other) {
    std::vector<size_t> sources;
    for (size_t cell = 0; cell < land.size(); ++cell) {
        if (land[cell] == other) sources.push_back(cell);
    }
    std::vector<int32_t> distance(land.size(), -1), unused;
    if (!sources.empty()) StepFromSources(grid, sources, {}, false, distance, unused);
    return distance;
}

int16_t LandTarget(int32_t strength, int32_t detail) {
    if (strength >= snowStrength) return highestHeight;
    if (strength >= rockStrength) return 4;
    if (strength >= forestStrength) return hillHeight;
    return detail < sandDetail ? sandHeight : grassHeight;
}

struct Reach {
    std::vector<uint32_t> cells;  // in order of steps
    std::vector<uint8_t> steps;
};

// The land cells each site reaches over land in at most `farthest` steps.
std::vector<Reach> ReachOverLand(GridSize grid, const std::vector<Cell>& cells, const std::vector<size_t>& sites,
                                 int farthest) {
    std::vector<Reach> reaches(sites.size());
    std::vector<uint32_t> seen(cells.size(), 0);
    for (size_t s = 0; s < sites.size(); ++s) {
        Reach& reach = reaches[s];
        reach.cells.push_back(uint32_t(sites[s]));
        reach.steps.push_back(0);
        seen[sites[s]] = uint32_t(s + 1);
        for (size_t head = 0; head < reach.cells.size(); ++head) {
            if (reach.steps[head] >= farthest) break;
            size_t around[neighbourCount];
            const int n = NeighbourCells(grid, reach.cells[head], around);
            for (int k = 0; k < n; ++k) {
                if (seen[around[k]] == s + 1 || cells[around[k]].height < 1) continue;
                seen[around[k]] = uint32_t(s + 1);
                reach.cells.push_back(uint32_t(around[k]));
                reach.steps.push_back(uint8_t(reach.steps[head] + 1));
            }
        }
    }
    return reaches;
}

long FlatWithin(const Reach& reach, const std::vector<Cell>& cells, int radius) {
    long flat = 0;
    for (size_t i = 0; i < reach.cells.size() && reach.steps[i] <= radius; ++i) {
        if (IsFlatLand(cells[reach.cells[i]])) ++flat;
    }
    return flat;
}

// Marks the cells within `radius` of the sites whose flat land `pick` selects.
std::vector<uint8_t> ReachedBy(const std::vector<Reach>& reaches, const std::vector<long>& flat, size_t cellCount,
                               int radius, bool (*pick)(long, long), long bound) {
    std::vector<uint8_t> marked(cellCount, 0);
    for (size_t s = 0; s < reaches.size(); ++s) {
        if (!pick(flat[s], bound)) continue;
        for (size_t i = 0; i < reaches[s].cells.size() && reaches[s].steps[i] <= radius; ++i)
            marked[reaches[s].cells[i]] = 1;
    }
    return marked;
}

// The indices into `reach` of its cells within `radius`, by hilliness:
// the highest first, or the lowest.
std::vector<uint32_t> ByHilliness(const Reach& reach, const std::vector<int32_t>& hilliness, int radius,
                                  bool highestFirst) {
    std::vector<std::pair<int64_t, uint32_t>> order;
    for (size_t i = 0; i < reach.cells.size() && reach.steps[i] <= radius; ++i) {
        const int64_t h = hilliness[reach.cells[i]];
        order.push_back({highestFirst ? -h : h, uint32_t(i)});
    }
    std::sort(order.begin(), order.end());
    std::vector<uint32_t> indices;
    for (const auto& entry : order) indices.push_back(entry.second);
    return indices;
}

// Turns up to `wanted` of the site's cells within `radius` from hills into
// grass, the least hilly first, those no site with plenty reaches before
// the others; only cells more than `inner` steps over land from every site,
// so that the counts at smaller radii stay as they are. Returns how many.
long FlattenHills(const Reach& reach, const std::vector<uint8_t>& avoid, const LandShape& shape,
                  const std::vector<int32_t>& hilliness, const std::vector<int32_t>& fromSites, int inner, int radius,
                  long wanted, std::vector<uint8_t>& touched, std::vector<Cell>& cells) {
    long done = 0;
    const std::vector<uint32_t> order = ByHilliness(reach, hilliness, radius, false);
    for (int round = 0; round < 2 && done < wanted; ++round) {
        for (size_t k = 0; k < order.size() && done < wanted; ++k) {
            const size_t i = order[k];
            Cell& cell = cells[reach.cells[i]];
            if (cell.height != hillHeight || shape.purpose[reach.cells[i]] != plainCell) continue;
            if (fromSites[reach.cells[i]] <= inner || touched[reach.cells[i]] != 0) continue;
            if (round == 0 && avoid[reach.cells[i]]) continue;
            cell.height = grassHeight;
            touched[reach.cells[i]] = 1;
            ++done;
        }
    }
    return done;
}

// Turns up to `wanted` flat cells of the site's within `radius` into hills,
// the hilliest first, those no site short of flat land reaches before the
// others; only cells more than `inner` steps over land from every site.
// Returns how many.
long RaiseHills(GridSize grid, const Reach& reach, const std::vector<uint8_t>& avoid, const LandShape& shape,
                const std::vector<int32_t>& fromWater, const std::vector<int32_t>& hilliness,
                const std::vector<int32_t>& fromSites, int inner, int radius, long wanted, std::vector<uint8_t>& touched,
                std::vector<Cell>& cells) {
    long done = 0;
    const std::vector<uint32_t> order = ByHilliness(reach, hilliness, radius, true);
    for (int round = 0; round < 2 && done < wanted; ++round) {
        for (size_t k = 0; k < order.size() && done < wanted; ++k) {
            const size_t i = order[k];
            const size_t c = reach.cells[i];
            if (reach.steps[i] > radius || !IsFlatLand(cells[c]) || shape.purpose[c] != plainCell) continue;
            if (fromSites[c] <= inner || touched[c] != 0) continue;
            if ((fromWater[c] >= 0 && fromWater[c] < hillFromWater) || cells[c].landingSite) continue;
            if (round == 0 && avoid[c]) continue;
            cells[c].height = hillHeight;
            touched[c] = 1;
            size_t around[neighbourCount];
            const int n = NeighbourCells(grid, c, around);
            for (int k = 0; k < n; ++k) cells[around[k]].height = std::max(cells[around[k]].height, grassHeight);
            ++done;
        }
    }
    return done;
}

bool IsAtMost(long value, long bound) { return value <= bound; }
bool IsAbove(long value, long bound) { return value > bound; }

}  // namespace

std::vector<int32_t> ShapeHeights(GridSize grid, const LandShape& shape, uint64_t seed, int scale,
                                  std::vector<Cell>& cells) {
    const size_t count = shape.land.size();
    const std::vector<int32_t> fromWater = StepsFromOther(grid, shape.land, 0);
    const std::vector<int32_t> fromLand = StepsFromOther(grid, shape.land, 1);
    const std::vector<int32_t> ridges = RidgeNoise(grid, Hash(seed, 21), scale, 4);
    const std::vector<int32_t> ranges = FractalNoise(grid, Hash(seed, 22), 2 * scale, 3);
    const std::vector<int32_t> detail = FractalNoise(grid, Hash(seed, 23), std::max(2, scale / 3), 3);
    std::vector<int32_t> hilliness(count);
    for (size_t cell = 0; cell < count; ++cell) hilliness[cell] = int32_t(int64_t(ridges[cell]) * ranges[cell] / noiseTop);
    Map land, water;
    land.cells.resize(count);
    water.cells.resize(count);
    for (size_t cell = 0; cell < count; ++cell) {
        if (shape.land[cell] == 0) {
            land.cells[cell].height = 0;
            water.cells[cell].height = int16_t(-std::clamp(fromLand[cell] - 1 - (detail[cell] > bankDetail ? 1 : 0), 0, 3));
            continue;
        }
        water.cells[cell].height = 1;
        int16_t target = LandTarget(hilliness[cell], detail[cell]);
        if (shape.purpose[cell] == startCell) target = std::min(target, grassHeight);
        if (shape.purpose[cell] == peakCell) target = highestHeight;
        if (shape.purpose[cell] == mountainCell)
            target = int16_t(std::max<int>(target, grassHeight + int64_t(3) * hilliness[cell] / noiseTop));
        if (shape.purpose[cell] == shoulderCell) target = std::max<int16_t>(target, highestHeight - 1);
        if (shape.purpose[cell] == flankCell) target = std::max<int16_t>(target, hillHeight);
        land.cells[cell].height = target;
    }
    LowerSlopes(land, grid);   // land comes down towards the coast's 1
    RaiseSlopes(water, grid);  // the sea floor comes up towards the coast's 0
    for (size_t cell = 0; cell < count; ++cell) {
        cells[cell].height = shape.land[cell] != 0 ? land.cells[cell].height : water.cells[cell].height;
    }
    return hilliness;
}

int FlatBarPercent(int radius) { return radius <= 6 ? 85 : 75; }

namespace {

struct Evening {
    GridSize grid;
    const LandShape& shape;
    const std::vector<int32_t>& hilliness;
    std::vector<Reach> reaches;     // land does not change here: reached once
    std::vector<int32_t> fromWater;
    std::vector<int32_t> fromSites;  // steps over land from the nearest site
    std::vector<uint8_t> touched;    // changed once: never changed back
};

std::vector<long> FlatCounts(const Evening& e, const std::vector<Cell>& cells, int radius) {
    std::vector<long> flat;
    for (const Reach& reach : e.reaches) flat.push_back(FlatWithin(reach, cells, radius));
    return flat;
}

// Whether every radius of the profile up to `last` clears its bar and a point more.
bool Holds(const Evening& e, const std::vector<Cell>& cells, int last, int& shortRadius, int& inner) {
    inner = -1;
    for (int r : profileRadii) {
        if (r > last) break;
        const std::vector<long> flat = FlatCounts(e, cells, r);
        const long least = *std::min_element(flat.begin(), flat.end());
        const long most = *std::max_element(flat.begin(), flat.end());
        if (100 * least < (FlatBarPercent(r) + 1) * most) {
            shortRadius = r;
            return false;
        }
        inner = r;
    }
    return true;
}

// Flattens hills round the sites short of flat land at `radius`; returns how many.
long LiftLeast(Evening& e, int radius, int inner, std::vector<Cell>& cells) {
    const std::vector<long> flat = FlatCounts(e, cells, radius);
    const long most = *std::max_element(flat.begin(), flat.end());
    const long wantedLeast = ((FlatBarPercent(radius) + evenSlackPercent) * most + 99) / 100;
    const std::vector<uint8_t> plenty = ReachedBy(e.reaches, flat, cells.size(), radius, IsAbove, wantedLeast);
    long flattened = 0;
    for (size_t s = 0; s < e.reaches.size(); ++s) {
        if (flat[s] < wantedLeast)
            flattened += FlattenHills(e.reaches[s], plenty, e.shape, e.hilliness, e.fromSites, inner, radius,
                                      wantedLeast - flat[s], e.touched, cells);
    }
    if (flattened > 0) {
        Map map;
        map.cells.swap(cells);
        LowerSlopes(map, e.grid);  // rock beside new grass comes down to forest
        map.cells.swap(cells);
    }
    return flattened;
}

// Raises hills round the sites with the most flat land at `radius`; returns how many.
long LowerMost(Evening& e, int radius, int inner, std::vector<Cell>& cells) {
    const std::vector<long> flat = FlatCounts(e, cells, radius);
    const long least = *std::min_element(flat.begin(), flat.end());
    const long allowedMost = least * 100 / (FlatBarPercent(radius) + evenSlackPercent);
    const std::vector<uint8_t> short_ = ReachedBy(e.reaches, flat, cells.size(), radius, IsAtMost, allowedMost);
    long raised = 0;
    for (size_t s = 0; s < e.reaches.size(); ++s) {
        if (flat[s] > allowedMost)
            raised += RaiseHills(e.grid, e.reaches[s], short_, e.shape, e.fromWater, e.hilliness, e.fromSites, inner,
                                 radius, flat[s] - allowedMost, e.touched, cells);
    }
    return raised;
}

}  // namespace

void EvenFlatLand(GridSize grid, const LandShape& shape, const std::vector<size_t>& sites,
                  const std::vector<int32_t>& hilliness, std::vector<Cell>& cells) {
    if (sites.size() < 2) return;
    const int widest = profileRadii[std::size(profileRadii) - 1];
    Evening e{grid, shape, hilliness, ReachOverLand(grid, cells, sites, widest), StepsFromOther(grid, shape.land, 0),
              {}, std::vector<uint8_t>(cells.size(), 0)};
    std::vector<int32_t> unused;
    StepFromSources(grid, sites, shape.land, false, e.fromSites, unused);
    for (int pass = 0; pass < evenPasses; ++pass) {
        int radius = 0, inner = -1;
        if (Holds(e, cells, widest, radius, inner)) return;
        // Only cells further out than the radii already even, so that those stay so.
        long moved = LiftLeast(e, radius, inner, cells);
        moved += LowerMost(e, radius, inner, cells);
        if (moved == 0 && inner >= 0) {
            // Nothing left out there: try nearer in, kept only when the radii within stay even.
            const std::vector<Cell> before = cells;
            const std::vector<uint8_t> touchedBefore = e.touched;
            moved = LowerMost(e, radius, -1, cells);
            int shortRadius = 0, unusedInner = 0;
            if (!Holds(e, cells, inner, shortRadius, unusedInner)) {
                cells = before;
                e.touched = touchedBefore;
                moved = 0;
            }
        }
        if (moved == 0) return;
    }
}
