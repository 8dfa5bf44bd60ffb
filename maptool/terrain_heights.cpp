#include "maptool/terrain_heights.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "map/brushes.h"
#include "maptool/fairness.h"
#include "maptool/map_noise.h"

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
// grass, the least hilly first: those beyond `inner` steps that no site with
// plenty reaches, then those beyond `inner`, then any; returns how many.
long FlattenHills(const Reach& reach, const std::vector<uint8_t>& avoid, const LandShape& shape,
                  const std::vector<int32_t>& hilliness, int inner, int radius, long wanted,
                  std::vector<Cell>& cells) {
    long done = 0;
    const std::vector<uint32_t> order = ByHilliness(reach, hilliness, radius, false);
    for (int round = 0; round < 3 && done < wanted; ++round) {
        for (size_t k = 0; k < order.size() && done < wanted; ++k) {
            const size_t i = order[k];
            Cell& cell = cells[reach.cells[i]];
            if (cell.height != hillHeight || shape.purpose[reach.cells[i]] != plainCell) continue;
            if (round < 2 && reach.steps[i] <= inner) continue;
            if (round == 0 && avoid[reach.cells[i]]) continue;
            cell.height = grassHeight;
            ++done;
        }
    }
    return done;
}

// Turns up to `wanted` flat cells of the site's within `radius` into hills,
// the hilliest first: those beyond `inner` steps that no site short of flat
// land reaches, then those beyond `inner`, then any; returns how many.
long RaiseHills(GridSize grid, const Reach& reach, const std::vector<uint8_t>& avoid, const LandShape& shape,
                const std::vector<int32_t>& fromWater, const std::vector<int32_t>& hilliness, int inner, int radius,
                long wanted, std::vector<Cell>& cells) {
    long done = 0;
    const std::vector<uint32_t> order = ByHilliness(reach, hilliness, radius, true);
    for (int round = 0; round < 3 && done < wanted; ++round) {
        for (size_t k = 0; k < order.size() && done < wanted; ++k) {
            const size_t i = order[k];
            const size_t c = reach.cells[i];
            if (reach.steps[i] > radius || !IsFlatLand(cells[c]) || shape.purpose[c] != plainCell) continue;
            if (round < 2 && reach.steps[i] <= inner) continue;
            if ((fromWater[c] >= 0 && fromWater[c] < hillFromWater) || cells[c].landingSite) continue;
            if (round == 0 && avoid[c]) continue;
            cells[c].height = hillHeight;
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
            if (shape.purpose[cell] == deepCell) water.cells[cell].height = lowestHeight;
            continue;
        }
        water.cells[cell].height = 1;
        int16_t target = LandTarget(hilliness[cell], detail[cell]);
        if (shape.purpose[cell] == startCell) target = std::min(target, grassHeight);
        if (shape.purpose[cell] == peakCell) target = highestHeight;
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

void EvenFlatLand(GridSize grid, const LandShape& shape, const std::vector<size_t>& sites,
                  const std::vector<int32_t>& hilliness, std::vector<Cell>& cells) {
    if (sites.size() < 2) return;
    const int farthest = profileRadii[std::size(profileRadii) - 1];
    const std::vector<int32_t> fromWater = StepsFromOther(grid, shape.land, 0);
    Map map;
    for (int pass = 0; pass < evenPasses; ++pass) {
        const std::vector<Reach> reaches = ReachOverLand(grid, cells, sites, farthest);
        // The first radius of the profile short of its bar (and a point more).
        int radius = -1, inner = -1;
        std::vector<long> flat(sites.size());
        long least = 0, most = 0;
        for (int r : profileRadii) {
            for (size_t s = 0; s < sites.size(); ++s) flat[s] = FlatWithin(reaches[s], cells, r);
            least = *std::min_element(flat.begin(), flat.end());
            most = *std::max_element(flat.begin(), flat.end());
            if (100 * least < (FlatBarPercent(r) + 1) * most) {
                radius = r;
                break;
            }
            inner = r;
        }
        if (radius < 0) return;
        const long aim = FlatBarPercent(radius) + evenSlackPercent;
        // The sites short of flat land gain it first, without lifting the ones that have plenty.
        const long wantedLeast = (aim * most + 99) / 100;
        const std::vector<uint8_t> plenty = ReachedBy(reaches, flat, cells.size(), radius, IsAbove, wantedLeast);
        long flattened = 0;
        for (size_t s = 0; s < sites.size(); ++s) {
            if (flat[s] < wantedLeast)
                flattened += FlattenHills(reaches[s], plenty, shape, hilliness, inner, radius, wantedLeast - flat[s], cells);
        }
        if (flattened > 0) {
            map.cells.swap(cells);
            LowerSlopes(map, grid);  // rock beside new grass comes down to forest
            map.cells.swap(cells);
            for (size_t s = 0; s < sites.size(); ++s) flat[s] = FlatWithin(reaches[s], cells, radius);
            least = *std::min_element(flat.begin(), flat.end());
        }
        // Then the ones with the most lose some.
        const long allowedMost = least * 100 / aim;
        const std::vector<uint8_t> short_ = ReachedBy(reaches, flat, cells.size(), radius, IsAtMost, allowedMost);
        long raised = 0;
        for (size_t s = 0; s < sites.size(); ++s) {
            if (flat[s] > allowedMost)
                raised += RaiseHills(grid, reaches[s], short_, shape, fromWater, hilliness, inner, radius, flat[s] - allowedMost,
                                     cells);
        }
        if (getenv("DBG")) fprintf(stderr, "pass %d radius %d least %ld most %ld flattened %ld raised %ld\n", pass, radius, least, most, flattened, raised);
        if (raised == 0 && flattened == 0) return;
    }
}
