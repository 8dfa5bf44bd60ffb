// SPDX-License-Identifier: MIT
#include "analysis/terrain_heights.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <tuple>
#include <queue>

#include "map/brushes.h"
#include "analysis/fairness.h"
#include "analysis/map_noise.h"
#include "analysis/round_distance.h"

namespace {

constexpr int16_t sandHeight = 1;
constexpr int16_t grassHeight = 2;
constexpr int16_t hillHeight = 3;

// Mountains: the crests of a range rise to about rangeTop levels where the
// range noise is strong and stay under grass where it is weak (a narrow band
// between, so that ranges stand out as ranges); the slopes
// fall one level in flankShortest .. flankShortest + flankSpread distance
// units (roundStep to a step), so they are two steps wide or so.
constexpr int32_t rangeFrom = noiseTop * 40 / 100;
constexpr int32_t rangeTo = noiseTop * 62 / 100;
constexpr int32_t rangeTop = 6 * levelOne;
// The ranges are raised or lowered as a whole until this share of the land is hills or higher.
constexpr long mountainPercent = 32;
// Where a range's height turns to rock and to snow: rock takes more than a
// level, so that the slopes are wide and snow caps only the peaks.
constexpr int32_t rockFrom = 4 * levelOne;
constexpr int32_t snowFrom = 5 * levelOne + levelOne * 6 / 10;
constexpr int32_t flankShortest = 8;
constexpr int32_t flankSpread = 7;
// Snow lies no further from a crest than this (in distance units) and rock
// no further than that, so that the tops are ridges rather than plateaus.
constexpr int32_t snowReach = roundStep;
constexpr int32_t rockReach = 3 * roundStep;
// Peaks and saddles along a crest, and a jitter that keeps contours from
// following the crests too faithfully, each up to this much either way.
constexpr int32_t peakJitter = levelOne;
constexpr int32_t contourJitter = levelOne * 3 / 4;
// No range rises within this many steps of a start area; it falls away
// towards them at the slopes' mean rate.
constexpr int32_t keepClearSteps = 3;
// Woods stand where their noise passes woodsFrom, in lowland as well.
constexpr int32_t woodsFrom = noiseTop * 80 / 100;
// Sand: on beaches (within beachSteps of the water) below beachDetail, and
// inland below dunesDetail.
constexpr int32_t beachSteps = 2;
constexpr int32_t beachDetail = noiseTop * 45 / 100;
constexpr int32_t dunesDetail = noiseTop * 15 / 100;
// The mountain island: its crest this high, its slopes a level in this many units.
constexpr int32_t islandTop = 5 * levelOne + levelOne * 9 / 10;
constexpr int32_t islandFlank = 7;
constexpr int32_t islandJitter = levelOne * 3 / 4;
// Sea floors: a level deeper every shelfUnits from the coast, give or take shelfJitter.
constexpr int32_t shelfUnits = 7;
constexpr int32_t shelfJitter = 3;
constexpr int32_t firstShelf = 9;  // a step and a little more from land stays 0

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

// Round distances from the cells `pick` selects, -1 everywhere when there is none.
template <typename Pick>
std::vector<int32_t> RoundFrom(GridSize grid, size_t count, Pick pick, std::vector<int32_t>* nearest = nullptr,
                               std::vector<size_t>* sourcesOut = nullptr) {
    std::vector<size_t> sources;
    for (size_t cell = 0; cell < count; ++cell) {
        if (pick(cell)) sources.push_back(cell);
    }
    std::vector<int32_t> distance;
    RoundDistanceFrom(grid, sources, {}, distance, nearest);
    if (sourcesOut != nullptr) *sourcesOut = std::move(sources);
    return distance;
}

int32_t Jitter(int32_t noise, int32_t amount) { return int32_t(int64_t(noise - noiseHalf) * amount / noiseHalf); }

// The ranges' height on every land cell, before they are raised or lowered
// as a whole: each crest's height from the range noise, less the slope down
// to the cell, and less again near the start areas.
std::vector<int32_t> RangeHeights(GridSize grid, const LandShape& shape, uint64_t seed, int scale,
                                  const std::vector<int32_t>& detail, const std::vector<int32_t>& peaks,
                                  std::vector<int32_t>& fromCrest, std::vector<int32_t>& crestTop) {
    const size_t count = shape.land.size();
    const std::vector<int32_t> crestNoise = FractalNoise(grid, Hash(seed, 21), 2 * scale, 4);
    const std::vector<int32_t> strength = FractalNoise(grid, Hash(seed, 22), 5 * scale, 2);
    // The crests: where the crest noise crosses its middle, a line one cell wide.
    const auto isCrest = [&](size_t cell) {
        return crestNoise[cell] >= noiseHalf &&
               HasNeighbour(grid, cell, [&](size_t next) { return crestNoise[next] < noiseHalf; });
    };
    std::vector<int32_t> crestOf;
    std::vector<size_t> crests;
    fromCrest = RoundFrom(grid, count, isCrest, &crestOf, &crests);
    const std::vector<int32_t> fromStart = RoundFrom(grid, count, [&](size_t c) { return shape.purpose[c] == startCell; });
    std::vector<int32_t> heights(count, INT32_MIN / 2);
    crestTop.assign(count, INT32_MIN / 2);
    for (size_t cell = 0; cell < count; ++cell) {
        if (shape.land[cell] == 0 || fromCrest[cell] < 0 || shape.purpose[cell] != plainCell) continue;
        const size_t crest = crests[size_t(crestOf[cell])];
        const int32_t top = int32_t(int64_t(std::clamp(strength[crest], rangeFrom, rangeTo) - rangeFrom) * rangeTop /
                                    (rangeTo - rangeFrom)) +
                            Jitter(peaks[crest], peakJitter);
        const int32_t flank = flankShortest + int32_t(int64_t(peaks[cell]) * flankSpread / (noiseTop + 1));
        int32_t height = top - fromCrest[cell] * levelOne / flank + Jitter(detail[cell], contourJitter);
        if (fromStart[cell] >= 0) {
            const int32_t clear = keepClearSteps * roundStep - fromStart[cell];
            if (clear > 0) height -= clear * levelOne / (flankShortest + flankSpread / 2);
        }
        heights[cell] = height;
        crestTop[cell] = top;
    }
    return heights;
}

// How much to raise every range (or lower, when negative) so that about
// mountainPercent of the land rises to hills or above, and at least
// `snowCells` cells to the highest level; never so much that twice that
// share would.
int32_t RangeLift(const std::vector<int32_t>& ranges, const std::vector<uint8_t>& land,
                  const std::vector<int32_t>& fromCrest, long snowCells) {
    std::vector<int32_t> onLand, onCrest;
    for (size_t cell = 0; cell < ranges.size(); ++cell) {
        if (land[cell] == 0) continue;
        onLand.push_back(ranges[cell]);
        if (fromCrest[cell] >= 0 && fromCrest[cell] <= snowReach) onCrest.push_back(ranges[cell]);
    }
    if (onLand.empty()) return 0;
    // The height of the k-th highest cell.
    const auto highest = [](std::vector<int32_t>& of, long k) {
        if (of.empty()) return INT32_MIN / 4;
        k = std::clamp<long>(k, 1, long(of.size()));
        std::nth_element(of.begin(), of.begin() + (k - 1), of.end(), std::greater<int32_t>());
        return of[size_t(k - 1)];
    };
    const long hills = long(onLand.size()) * mountainPercent / 100;
    const int32_t forHills = hillHeight * levelOne - highest(onLand, hills);
    const int32_t forSnow = snowFrom - highest(onCrest, snowCells);
    const int32_t most = hillHeight * levelOne - highest(onLand, 2 * hills);
    return std::min(std::max(forHills, forSnow), most);
}

// The mountain island's spine: its summit and the island's cells along a
// line through the summit's middle in a direction drawn from `seed`, so that
// the island stands as a ridge rather than a cone.
std::vector<uint8_t> IslandSpine(GridSize grid, const std::vector<uint8_t>& purpose, uint64_t seed) {
    const size_t count = purpose.size();
    std::vector<uint8_t> spine(count, 0);
    // Offsets from the first summit cell, round the wrap the shorter way.
    const int width = grid.width;
    const auto offset = [&](GridPoint from, GridPoint to) {
        int dx = to.x - from.x;
        if (dx > width / 2) dx -= width;
        if (dx < -width / 2) dx += width;
        return GridPoint{dx, to.y - from.y};
    };
    long sumX = 0, sumY = 0, summit = 0;
    GridPoint first{0, 0};
    for (size_t cell = 0; cell < count; ++cell) {
        if (purpose[cell] != peakCell) continue;
        if (summit == 0) first = CellPoint(grid, cell);
        const GridPoint d = offset(first, CellPoint(grid, cell));
        sumX += d.x, sumY += d.y, ++summit, spine[cell] = 1;
    }
    if (summit == 0) return spine;
    // Directions in half-tile units: across, along the diagonals and between.
    static constexpr int directions[][2] = {{2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {-1, 2}, {-1, 1}, {-2, 1}};
    const auto& [a, b] = directions[seed % std::size(directions)];
    const long lengthSquared = long(a) * a + long(b) * b;
    for (size_t cell = 0; cell < count; ++cell) {
        const uint8_t p = purpose[cell];
        if (p != mountainCell && p != shoulderCell && p != flankCell) continue;
        const GridPoint d = offset(first, CellPoint(grid, cell));
        // Twice the distance from the line through the summit's middle, times the direction's length.
        const long across = 2 * ((long(d.x) * summit - sumX) * b - (long(d.y) * summit - sumY) * a);
        if (across * across <= lengthSquared * summit * summit * 4) spine[cell] = 1;
    }
    return spine;
}

}  // namespace

std::vector<int32_t> ShapeHeights(GridSize grid, const LandShape& shape, uint64_t seed, int scale,
                                  std::vector<Cell>& cells) {
    const size_t count = shape.land.size();
    const std::vector<int32_t> detail = FractalNoise(grid, Hash(seed, 23), std::max(2, scale / 3), 3);
    const std::vector<int32_t> peaks = FractalNoise(grid, Hash(seed, 24), std::max(2, scale / 2), 2);
    const std::vector<int32_t> woods = FractalNoise(grid, Hash(seed, 25), std::max(2, scale / 2), 3);
    std::vector<int32_t> fromCrest, crestTop;
    const std::vector<int32_t> ranges = RangeHeights(grid, shape, seed, scale, detail, peaks, fromCrest, crestTop);
    const int32_t lift = RangeLift(ranges, shape.land, fromCrest, 2 * ((long(count) + 399) / 400));
    const std::vector<int32_t> fromWater = RoundFrom(grid, count, [&](size_t c) { return shape.land[c] == 0; });
    const std::vector<int32_t> fromLand = RoundFrom(grid, count, [&](size_t c) { return shape.land[c] != 0; });
    const std::vector<uint8_t> spine = IslandSpine(grid, shape.purpose, Hash(seed, 26));
    const std::vector<int32_t> fromSpine = RoundFrom(grid, count, [&](size_t c) { return spine[c] != 0; });

    std::vector<int32_t> elevation(count, 0);
    Map land, water;
    land.cells.resize(count);
    water.cells.resize(count);
    for (size_t cell = 0; cell < count; ++cell) {
        if (shape.land[cell] == 0) {
            land.cells[cell].height = 0;
            int16_t depth = 0;
            if (shape.purpose[cell] == deepCell) {
                depth = 3;
            } else if (fromLand[cell] >= 0) {
                const int32_t away = fromLand[cell] + Jitter(detail[cell], shelfJitter);
                depth = int16_t(std::clamp((away - firstShelf) / shelfUnits + (away >= firstShelf ? 1 : 0), 0, 3));
            }
            water.cells[cell].height = int16_t(-depth);
            continue;
        }
        water.cells[cell].height = 1;
        // A range too low for rock would be a thin line of woods along its crest: none.
        int32_t mountain = crestTop[cell] + lift >= rockFrom ? ranges[cell] + lift : INT32_MIN / 2;
        const uint8_t purpose = shape.purpose[cell];
        const bool onIsland = fromSpine[cell] >= 0 && purpose != startCell && purpose != plainCell && purpose != bridgeCell;
        // The island's contours wander with the detail noise, so that its
        // slopes are no rings; its spine stays snow.
        if (onIsland)
            mountain = std::max(mountain, islandTop - fromSpine[cell] * levelOne / islandFlank +
                                              (fromSpine[cell] > 0 ? Jitter(detail[cell], islandJitter) : 0));
        const bool sand = detail[cell] < dunesDetail ||
                          (fromWater[cell] >= 0 && fromWater[cell] <= beachSteps * roundStep && detail[cell] < beachDetail);
        // Lowland is grass or sand; its fraction of a level says where woods would grow first.
        const int32_t woodsLean = int32_t(int64_t(woods[cell]) * (levelOne - 1) / noiseTop);
        int32_t lowland = (sand ? sandHeight : grassHeight) * levelOne + woodsLean;
        if (woods[cell] >= woodsFrom) lowland = hillHeight * levelOne + woodsLean;
        elevation[cell] = std::max(lowland, mountain);
        const int32_t e = elevation[cell];
        int16_t height = e >= snowFrom ? highestHeight : e >= rockFrom ? 4 : int16_t(std::clamp(e / levelOne, 1, 3));
        const int32_t crest = fromCrest[cell] < 0 || onIsland ? 0 : fromCrest[cell];
        if (crest > snowReach) height = std::min<int16_t>(height, 4);
        if (crest > rockReach) height = std::min<int16_t>(height, hillHeight);
        if (purpose == startCell) height = std::min(height, grassHeight);
        land.cells[cell].height = height;
    }
    LowerSlopes(land, grid);   // land comes down towards the coast's 1
    RaiseSlopes(water, grid);  // the sea floor comes up towards the coast's 0
    for (size_t cell = 0; cell < count; ++cell) {
        cells[cell].height = shape.land[cell] != 0 ? land.cells[cell].height : water.cells[cell].height;
    }
    return elevation;
}

int FlatBarPercent(int radius) { return radius <= 6 ? 85 : 75; }

namespace {

constexpr size_t radiusCount = std::size(profileRadii);
// Aim this many ten-thousandths above each bar; a move counts only when it
// brings the radius furthest from its aim nearer.
constexpr int64_t aimAbovePoints = 1;
// Patches tried a move: seeds per site and sites, and more of both when those find none.
constexpr int seedsPerSite = 3, seedsPerSiteStuck = 8;
constexpr size_t sitesTried = 6, sitesTriedStuck = 24;
constexpr long largestPatch = 60;
// A hill needs grass round it and sand round that before the coast.
constexpr int32_t hillFromWater = 3;

struct Evening {
    GridSize grid;
    const LandShape& shape;
    const std::vector<int32_t>& elevation;
    std::vector<Cell>& cells;
    std::vector<int32_t> fromWater;  // steps
    // The land each site reaches within the widest radius: per cell, the
    // sites reaching it and in how many steps (entries first .. first of the next cell).
    std::vector<uint32_t> first;
    std::vector<uint16_t> entrySite;
    std::vector<uint8_t> entrySteps;
    std::vector<std::vector<uint32_t>> reach;  // per site, its cells in order of steps
    std::vector<std::vector<uint8_t>> reachSteps;
    std::vector<std::array<long, radiusCount>> flat;  // per site and radius
    std::vector<std::pair<uint32_t, int16_t>> changed;  // cells and their heights before, since the last mark
    std::vector<uint8_t> tried;  // a cell a patch grew from in vain
};

void ReachOverLand(Evening& e, const std::vector<size_t>& sites) {
    const int farthest = profileRadii[radiusCount - 1];
    const size_t count = e.cells.size();
    std::vector<uint32_t> seen(count, 0), perCell(count + 1, 0);
    e.reach.assign(sites.size(), {});
    e.reachSteps.assign(sites.size(), {});
    for (size_t s = 0; s < sites.size(); ++s) {
        std::vector<uint32_t>& cells = e.reach[s];
        std::vector<uint8_t>& steps = e.reachSteps[s];
        cells.push_back(uint32_t(sites[s]));
        steps.push_back(0);
        seen[sites[s]] = uint32_t(s + 1);
        for (size_t head = 0; head < cells.size() && steps[head] < farthest; ++head) {
            ForEachNeighbour(e.grid, cells[head], [&](size_t next) {
                if (seen[next] == s + 1 || !IsLand(e.cells[next])) return;
                seen[next] = uint32_t(s + 1);
                cells.push_back(uint32_t(next));
                steps.push_back(uint8_t(steps[head] + 1));
            });
        }
        for (uint32_t cell : cells) ++perCell[cell + 1];
    }
    for (size_t cell = 0; cell < count; ++cell) perCell[cell + 1] += perCell[cell];
    e.first = perCell;
    e.entrySite.resize(perCell[count]);
    e.entrySteps.resize(perCell[count]);
    for (size_t s = 0; s < sites.size(); ++s) {
        for (size_t i = 0; i < e.reach[s].size(); ++i) {
            const uint32_t at = perCell[e.reach[s][i]]++;
            e.entrySite[at] = uint16_t(s);
            e.entrySteps[at] = e.reachSteps[s][i];
        }
    }
    e.flat.assign(sites.size(), {});
    for (size_t s = 0; s < sites.size(); ++s) {
        for (size_t i = 0; i < e.reach[s].size(); ++i) {
            if (!IsFlatLand(e.cells[e.reach[s][i]])) continue;
            for (size_t r = 0; r < radiusCount; ++r) e.flat[s][r] += e.reachSteps[s][i] <= profileRadii[r];
        }
    }
}

void SetHeight(Evening& e, size_t cell, int16_t height) {
    Cell& c = e.cells[cell];
    if (c.height == height) return;
    e.changed.push_back({uint32_t(cell), c.height});
    const bool wasFlat = IsFlatLand(c);
    c.height = height;
    const int delta = int(IsFlatLand(c)) - int(wasFlat);
    if (delta == 0) return;
    for (uint32_t i = e.first[cell]; i < e.first[cell + 1]; ++i) {
        for (size_t r = 0; r < radiusCount; ++r) {
            if (e.entrySteps[i] <= profileRadii[r]) e.flat[e.entrySite[i]][r] += delta;
        }
    }
}

void Undo(Evening& e) {
    while (!e.changed.empty()) {
        const auto [cell, height] = e.changed.back();
        e.changed.pop_back();
        SetHeight(e, cell, height);
        e.changed.pop_back();  // the undo's own record
    }
}

// The least flat land at radius index r is to be at least this share of
// the most, in percent: the bar and a point more.
int64_t AimPercent(size_t r) { return FlatBarPercent(profileRadii[r]) + aimAbovePoints; }

// How far each site's flat land at radius index r is below what the most
// asks (poor) and above what the least allows (rich), in hundredths of a cell.
int64_t PoorPart(const Evening& e, size_t s, size_t r, long most) { return std::max<int64_t>(0, AimPercent(r) * most - 100 * e.flat[s][r]); }
int64_t RichPart(const Evening& e, size_t s, size_t r, long least) { return std::max<int64_t>(0, AimPercent(r) * e.flat[s][r] - 100 * least); }

void LeastAndMost(const Evening& e, size_t r, long& least, long& most) {
    least = most = e.flat[0][r];
    for (const auto& f : e.flat) least = std::min(least, f[r]), most = std::max(most, f[r]);
}

// How far the flat land is from even: the poor and rich parts of every site
// at every radius, each radius over its most so that all weigh alike; 0 when
// every radius reaches its aim. Every site's move towards the middle lowers it.
int64_t Unevenness(const Evening& e) {
    int64_t total = 0;
    for (size_t r = 0; r < radiusCount; ++r) {
        long least = 0, most = 0;
        LeastAndMost(e, r, least, most);
        int64_t sum = 0;
        for (size_t s = 0; s < e.flat.size(); ++s) sum += PoorPart(e, s, r, most) + RichPart(e, s, r, least);
        total += sum * 1000 / std::max(1L, most);
    }
    return total;
}

bool CanGrowWoods(const Evening& e, size_t cell) {
    const Cell& c = e.cells[cell];
    return IsFlatLand(c) && !c.landingSite && e.shape.purpose[cell] == plainCell && e.fromWater[cell] >= hillFromWater;
}

bool CanClearWoods(const Evening& e, size_t cell) {
    return e.cells[cell].height == hillHeight && e.shape.purpose[cell] == plainCell &&
           !HasNeighbour(e.grid, cell, [&](size_t next) { return e.cells[next].height > hillHeight; });
}

// Whether `cell` is one that site `s` reaches within `radius`.
bool Reaches(const Evening& e, size_t cell, size_t s, int radius) {
    for (uint32_t i = e.first[cell]; i < e.first[cell + 1]; ++i) {
        if (e.entrySite[i] == s) return e.entrySteps[i] <= radius;
    }
    return false;
}

// Grows a patch of woods (grow) or a clearing from `seed` over the cells
// that allow it, the highest elevation first for woods and the lowest for
// clearings, cells with more of the patch round them before others so that
// it stays whole; until `wanted` of its cells lie within `radius` of site
// `s`, or it is as large as it may be.
void GrowPatch(Evening& e, size_t seed, bool grow, size_t s, int radius, long wanted) {
    using Entry = std::pair<int64_t, uint32_t>;
    std::priority_queue<Entry> frontier;
    std::vector<uint32_t> inPatch;
    std::vector<uint8_t>& mark = e.tried;  // bit 2: in this patch
    const auto offer = [&](size_t cell) {
        int64_t beside = 0;
        ForEachNeighbour(e.grid, cell, [&](size_t next) { beside += (mark[next] & 2) != 0; });
        frontier.push({(grow ? e.elevation[cell] : -e.elevation[cell]) + beside * levelOne / 2, uint32_t(cell)});
    };
    offer(seed);
    long inside = 0;
    while (!frontier.empty() && inside < wanted && long(inPatch.size()) < std::max(2 * wanted + 4, largestPatch)) {
        const size_t cell = frontier.top().second;
        frontier.pop();
        if ((mark[cell] & 2) != 0 || !(grow ? CanGrowWoods(e, cell) : CanClearWoods(e, cell))) continue;
        mark[cell] |= 2;
        inPatch.push_back(uint32_t(cell));
        if (grow) {
            SetHeight(e, cell, hillHeight);
            ForEachNeighbour(e.grid, cell, [&](size_t next) {
                if (e.cells[next].height == sandHeight) SetHeight(e, next, grassHeight);
            });
        } else {
            SetHeight(e, cell, grassHeight);
        }
        inside += Reaches(e, cell, s, radius);
        ForEachNeighbour(e.grid, cell, [&](size_t next) {
            if ((mark[next] & 2) == 0) offer(next);
        });
    }
    for (uint32_t cell : inPatch) mark[cell] &= uint8_t(~2);
}

// Tries patches round site `s` at radius index r: clearings (grow false)
// or woods; keeps the first that lowers the unevenness. Whether one did.
bool TryPatches(Evening& e, size_t s, size_t r, bool grow, int seedsToTry, int64_t& unevenness) {
    const int radius = profileRadii[r];
    std::vector<std::pair<int64_t, uint32_t>> seeds;
    long least = 0, most = 0;
    LeastAndMost(e, r, least, most);
    for (size_t i = 0; i < e.reach[s].size() && e.reachSteps[s][i] <= radius; ++i) {
        const size_t cell = e.reach[s][i];
        if ((e.tried[cell] & 1) != 0 || !(grow ? CanGrowWoods(e, cell) : CanClearWoods(e, cell))) continue;
        // Woods spare the poor sites: the fewer of them reach the seed, the better.
        int64_t spared = 0;
        for (uint32_t k = e.first[cell]; grow && k < e.first[cell + 1]; ++k) {
            const size_t other = e.entrySite[k];
            if (other != s && e.entrySteps[k] <= radius && PoorPart(e, other, r, most) > 0) ++spared;
        }
        seeds.push_back({spared * 16 * levelOne + (grow ? -e.elevation[cell] : e.elevation[cell]), uint32_t(cell)});
    }
    const size_t tries = std::min(seeds.size(), size_t(seedsToTry));
    std::partial_sort(seeds.begin(), seeds.begin() + long(tries), seeds.end());
    // As many cells as take the site to the aim.
    const long wanted = grow ? e.flat[s][r] - least * 100 / AimPercent(r) : (AimPercent(r) * most + 99) / 100 - e.flat[s][r];
    for (size_t k = 0; k < tries; ++k) {
        const size_t seed = seeds[k].second;
        e.changed.clear();
        GrowPatch(e, seed, grow, s, radius, std::max(1L, wanted));
        const int64_t after = Unevenness(e);
        if (after < unevenness) {
            unevenness = after;
            e.changed.clear();
            return true;
        }
        Undo(e);
        e.tried[seed] |= 1;
    }
    return false;
}

}  // namespace

void EvenFlatLand(GridSize grid, const LandShape& shape, const std::vector<size_t>& sites,
                  const std::vector<int32_t>& elevation, std::vector<Cell>& cells) {
    if (sites.size() < 2) return;
    Evening e{grid, shape, elevation, cells, StepsFromOther(grid, shape.land, 0), {}, {}, {}, {}, {}, {}, {},
              std::vector<uint8_t>(cells.size(), 0)};
    ReachOverLand(e, sites);
    const int mostMoves = 40 + 8 * int(sites.size());
    int64_t unevenness = Unevenness(e);
    for (int move = 0; move < mostMoves && unevenness > 0; ++move) {
        // The sites by their part in the unevenness, the largest first:
        // clearings round the poor before woods round the rich, as flat land
        // gained is land to build on.
        std::vector<std::tuple<int64_t, size_t, size_t>> poor, rich;
        for (size_t r = 0; r < radiusCount; ++r) {
            long least = 0, most = 0;
            LeastAndMost(e, r, least, most);
            for (size_t s = 0; s < sites.size(); ++s) {
                const int64_t p = PoorPart(e, s, r, most) * 1000 / std::max(1L, most);
                const int64_t q = RichPart(e, s, r, least) * 1000 / std::max(1L, most);
                if (p > 0) poor.push_back({-p, s, r});
                if (q > 0) rich.push_back({-q, s, r});
            }
        }
        std::sort(poor.begin(), poor.end());
        std::sort(rich.begin(), rich.end());
        bool moved = false;
        for (const bool stuck : {false, true}) {
            const size_t sitesToTry = stuck ? sitesTriedStuck : sitesTried;
            const int seedsToTry = stuck ? seedsPerSiteStuck : seedsPerSite;
            for (size_t k = 0; k < poor.size() && k < sitesToTry && !moved; ++k)
                moved = TryPatches(e, std::get<1>(poor[k]), std::get<2>(poor[k]), false, seedsToTry, unevenness);
            for (size_t k = 0; k < rich.size() && k < sitesToTry && !moved; ++k)
                moved = TryPatches(e, std::get<1>(rich[k]), std::get<2>(rich[k]), true, seedsToTry, unevenness);
        }
        if (!moved) break;
    }
}
