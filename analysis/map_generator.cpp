// SPDX-License-Identifier: MIT
#include "analysis/map_generator.h"

#include <algorithm>
#include <cstdio>
#include <queue>
#include <utility>

#include "analysis/median.h"
#include "map/brushes.h"

// How a map is made:
// 1. The sites are laid out as a regular pattern on the map's cylinder
//    (rows of sites, or the points k * t mod N spread over the rows), the one
//    whose nearest opponents are farthest and most even; a random turn round
//    the wrap, a flip and a shuffle of the players make each seed different.
// 2. Every cell belongs to its nearest site's region. Each site grows its own
//    land inside its region from the site outwards: first every cell within
//    the fairness radius, ring by ring, then the cells of highest noise,
//    keeping off the region's edge while it can. Every site gets the same
//    amount of land, so territories match even where the regions do not.
// 3. A sea far from every site and, when the sites' lands are too small for
//    one, a mountain island give the map its deepest and highest levels; the
//    land the sites do not take lies where the noise is highest. The ground
//    at and next to a site is kept low, so that nobody starts on a mountain.
// 4. Heights follow noise, made smooth by the editor's own slope smoothing,
//    once for the water and once for the land, so that the coast is always
//    1 next to 0 and no two neighbours differ by more than one level.
// 5. The result is measured; a layout that falls short is tried again with
//    other choices a few times before the request is refused.

namespace {

constexpr int radius = defaultFairnessRadius;
constexpr int attempts = 6;
constexpr int seaRadius = 3;       // a water cell 4 steps from land is -3
constexpr int mountainRadius = 4;  // a land cell 5 steps from water can be 5
// No site starts on a mountain: the ground this near one is at most grass.
constexpr int lowlandRadius = 1;
constexpr int16_t lowlandHeight = 2;
// Below this much land per site, a site's land may hold no peak clear of
// its lowland, and a mountain island is raised where there is room.
constexpr long mountainLand = 700;

// splitmix64: small, fast and the same on every machine.
struct Random {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n - 1, for n > 0.
    uint32_t Below(uint32_t n) { return uint32_t(((Next() >> 32) * uint64_t(n)) >> 32); }
};

uint64_t Hash(uint64_t a, uint64_t b) {
    Random r{a ^ (b * 0xD6E8FEB86659FD93ull)};
    return r.Next();
}

// Smoothstep on 0 .. 255, as a weight 0 .. 255.
int32_t Ease(int32_t f) { return f * f * (3 * 256 - 2 * f) / 65536; }

// Value noise, 0 .. 65535: random values on a lattice `scale` columns apart
// (2 * scale rows, which looks as wide on screen), blended smoothly. The
// lattice has a whole number of points round the map, so it wraps with no seam.
void AddNoiseOctave(GridSize grid, uint64_t seed, int scale, int32_t weight, std::vector<int32_t>& noise) {
    const int64_t around = std::max(1, grid.width / scale);
    const size_t count = noise.size();
    for (size_t cell = 0; cell < count; ++cell) {
        const GridPoint p = CellPoint(grid, cell);
        const int64_t fx = int64_t(p.x) * around * 256 / grid.width;
        const int64_t fy = int64_t(p.y) * 256 / (2 * scale);
        const uint64_t x0 = uint64_t(fx >> 8), x1 = uint64_t(((fx >> 8) + 1) % around);
        const uint64_t y0 = uint64_t(fy >> 8), y1 = y0 + 1;
        const int32_t wx = Ease(int32_t(fx & 255)), wy = Ease(int32_t(fy & 255));
        const auto node = [&](uint64_t x, uint64_t y) { return int32_t(Hash(seed, (x << 32) | y) & 0xFFFF); };
        const int32_t top = node(x0, y0) + (node(x1, y0) - node(x0, y0)) * wx / 256;
        const int32_t bottom = node(x0, y1) + (node(x1, y1) - node(x0, y1)) * wx / 256;
        noise[cell] += (top + (bottom - top) * wy / 256) * weight;
    }
}

// Three octaves, coarse to fine, summed 4 : 2 : 1 and brought back to 0 .. 65535.
std::vector<int32_t> MakeNoise(GridSize grid, uint64_t seed, int scale) {
    std::vector<int32_t> noise(size_t(grid.width) * (grid.height / 2), 0);
    AddNoiseOctave(grid, Hash(seed, 1), std::max(2, scale), 4, noise);
    AddNoiseOctave(grid, Hash(seed, 2), std::max(2, scale / 2), 2, noise);
    AddNoiseOctave(grid, Hash(seed, 3), std::max(2, scale / 4), 1, noise);
    for (int32_t& value : noise) value /= 7;
    return noise;
}

struct Spot {
    int x, y;
};

int StepsBetween(GridSize grid, Spot a, Spot b) { return int(StepDistance(grid, GridPoint{a.x, a.y}, GridPoint{b.x, b.y})); }

// A row on the same parity as the column, so that the spot holds a cell.
Spot OnCell(GridSize grid, int x, int y) {
    x = WrapColumn(x, grid.width);
    if (((x + y) & 1) != 0) x = WrapColumn(x + 1, grid.width);
    return Spot{x, y};
}

struct Layout {
    std::vector<Spot> spots;
    int nearest = 0;  // the fewest steps between two spots
};

// Whether the spots are distinct and their nearest opponents even enough
// (the nearest at least 0.9 of the median); sets layout.nearest.
bool IsEvenLayout(GridSize grid, Layout& layout) {
    const size_t n = layout.spots.size();
    if (n < 2) return true;
    std::vector<int64_t> nearest(n, 1 << 30);
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            const int steps = StepsBetween(grid, layout.spots[a], layout.spots[b]);
            nearest[a] = std::min<int64_t>(nearest[a], steps);
            nearest[b] = std::min<int64_t>(nearest[b], steps);
        }
    }
    const int64_t least = *std::min_element(nearest.begin(), nearest.end());
    if (least == 0) return false;
    layout.nearest = int(least);
    return 20 * least >= 9 * TwiceMedian(nearest);
}

// Regular layouts of `players` spots. Rows keep `radius` steps (2 * radius
// rows) from the top and bottom when the map is tall enough, so no site's
// local land is cut off by an edge; on lower maps all sites share one row
// and are cut off alike.
std::vector<Layout> CandidateLayouts(GridSize grid, int players) {
    const int top = 2 * radius;
    const int bottom = int(grid.height) - 1 - 2 * radius;
    const bool band = bottom >= top;
    const auto row = [&](int64_t twiceIndexPlusOne, int64_t twiceCount) {
        if (!band) return int(grid.height) / 2;
        return std::clamp(int(twiceIndexPlusOne * grid.height / twiceCount), top, bottom);
    };
    std::vector<Layout> layouts;
    // Rows of equal length, every other row shifted by half a gap.
    for (int rows = 1; rows <= players; ++rows) {
        if (players % rows != 0 || (!band && rows > 1)) continue;
        const int perRow = players / rows;
        Layout layout;
        for (int j = 0; j < rows; ++j) {
            const int y = row(2 * j + 1, 2 * rows);
            for (int k = 0; k < perRow; ++k) {
                layout.spots.push_back(OnCell(grid, int((int64_t(2 * k + (j & 1)) * grid.width) / (2 * perRow)), y));
            }
        }
        if (IsEvenLayout(grid, layout)) layouts.push_back(layout);
    }
    // Spot k on row k, at column (k * step mod players) / players round the map.
    if (band) {
        for (int step = 2; step < players - 1; ++step) {
            int a = step, b = players;
            while (b != 0) std::swap(a %= b, b);
            if (a != 1) continue;  // shares a factor with players: spots would repeat columns
            Layout layout;
            for (int k = 0; k < players; ++k) {
                const int column = int(int64_t(k * step % players) * grid.width / players);
                layout.spots.push_back(OnCell(grid, column, row(2 * k + 1, 2 * players)));
            }
            if (IsEvenLayout(grid, layout)) layouts.push_back(layout);
        }
    }
    // The widest spread first; among equals the order above.
    std::stable_sort(layouts.begin(), layouts.end(),
                     [](const Layout& a, const Layout& b) { return a.nearest > b.nearest; });
    return layouts;
}

// Cells within `steps` of a cell away from the edges.
long BallCells(int steps) { return long(2 * steps + 1) * (2 * steps + 1); }

// The cells within `steps` of `centre`.
std::vector<size_t> Ball(GridSize grid, size_t centre, int steps) {
    // Ring by ring; a ball holds few cells, so a plain search finds repeats.
    std::vector<size_t> cells{centre};
    size_t ringStart = 0;
    for (int step = 0; step < steps; ++step) {
        const size_t ringEnd = cells.size();
        for (size_t i = ringStart; i < ringEnd; ++i) {
            size_t around[neighbourCount];
            const int n = NeighbourCells(grid, cells[i], around);
            for (int k = 0; k < n; ++k) {
                if (std::find(cells.begin(), cells.end(), around[k]) == cells.end()) cells.push_back(around[k]);
            }
        }
        ringStart = ringEnd;
    }
    return cells;
}

enum : uint8_t { notKept = 0, keptWater = 1, keptLand = 2 };

struct Ground {
    GridSize grid;
    std::vector<int32_t> noise;     // where land goes first
    std::vector<uint8_t> kept;      // cells whose land or water is decided up front
    std::vector<uint8_t> land;      // 1 for land
    std::vector<int32_t> region;    // the nearest site's index
    std::vector<int32_t> distance;  // steps to the nearest site
    bool hasSites = false;
};

// Grows site `site`'s land from its cell inside its region, `quota` cells
// or as many as the region has room for; returns how many. With a large
// quota a ball round a spot just outside the site's lowland comes first as
// well, so that the land has room for a peak.
long GrowLand(Ground& ground, size_t siteCell, int32_t site, long quota) {
    std::vector<size_t> peakBall;
    if (quota >= mountainLand) {
        const int away = lowlandRadius + highestHeight - lowlandHeight;
        size_t peak = siteCell;
        for (size_t cell : Ball(ground.grid, siteCell, away)) {
            if (ground.distance[cell] != away || ground.region[cell] != site) continue;
            if (peak == siteCell || ground.noise[cell] > ground.noise[peak]) peak = cell;
        }
        if (peak != siteCell) peakBall = Ball(ground.grid, peak, mountainRadius);
        std::sort(peakBall.begin(), peakBall.end());
    }
    using Entry = std::pair<uint64_t, uint32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> frontier;
    std::vector<uint32_t> queued;  // cells already in the frontier, few next to the whole map
    const auto offer = [&](size_t cell) {
        if (ground.region[cell] != site || ground.land[cell] != 0 || ground.kept[cell] != notKept) return;
        const uint64_t lowness = uint64_t(65535 - ground.noise[cell]);
        const uint64_t steps = uint64_t(ground.distance[cell]);
        uint64_t key;
        if (steps <= uint64_t(radius) || std::binary_search(peakBall.begin(), peakBall.end(), cell)) {
            key = (steps << 20) | lowness;  // ring by ring, so local land is whole
        } else {
            bool edge = false;
            size_t around[neighbourCount];
            const int n = NeighbourCells(ground.grid, cell, around);
            for (int k = 0; k < n; ++k) edge = edge || ground.region[around[k]] != site;
            // The region's edge last, so neighbouring lands stay apart while there is room.
            key = (uint64_t(edge ? 2 : 1) << 40) | (lowness + steps * 256);
        }
        ground.land[cell] = 2;  // queued
        queued.push_back(uint32_t(cell));
        frontier.push(Entry{key, uint32_t(cell)});
    };
    offer(siteCell);
    long grown = 0;
    while (grown < quota && !frontier.empty()) {
        const size_t cell = frontier.top().second;
        frontier.pop();
        ground.land[cell] = 1;
        ++grown;
        size_t around[neighbourCount];
        const int n = NeighbourCells(ground.grid, cell, around);
        for (int k = 0; k < n; ++k) offer(around[k]);
    }
    for (uint32_t cell : queued) {
        if (ground.land[cell] == 2) ground.land[cell] = 0;
    }
    return grown;
}

// Turns `count` more cells into land, those of highest noise first, away
// from the sites' lands where possible (such land is nobody's territory).
void AddFreeLand(Ground& ground, long count) {
    if (count <= 0) return;
    std::vector<uint8_t> besideSiteLand(ground.land.size(), 0);
    for (size_t cell = 0; cell < ground.land.size(); ++cell) {
        if (ground.land[cell] == 0 || ground.kept[cell] == keptLand) continue;
        size_t around[neighbourCount];
        const int n = NeighbourCells(ground.grid, cell, around);
        for (int k = 0; k < n; ++k) besideSiteLand[around[k]] = 1;
    }
    std::vector<std::pair<uint64_t, uint32_t>> candidates;
    for (size_t cell = 0; cell < ground.land.size(); ++cell) {
        if (ground.land[cell] != 0) continue;
        // Kept water only when nothing else is left.
        const uint64_t rank = (uint64_t(ground.kept[cell] == keptWater ? 2 : besideSiteLand[cell]) << 20) |
                              uint64_t(65535 - ground.noise[cell]);
        candidates.push_back({rank, uint32_t(cell)});
    }
    const size_t taken = std::min(candidates.size(), size_t(count));
    std::nth_element(candidates.begin(), candidates.begin() + long(taken) - (taken > 0 ? 1 : 0), candidates.end());
    for (size_t i = 0; i < taken; ++i) ground.land[candidates[i].second] = 1;
}

// Heights from the land and water and two noise fields: each side smoothed
// with the editor's smoothing against a flat coast, so that water stays 0 or
// lower, land 1 or higher, and no neighbours differ by more than one.
void ShapeHeights(const Ground& ground, const std::vector<int32_t>& hills, const std::vector<int32_t>& depths,
                  std::vector<Cell>& cells) {
    const size_t count = cells.size();
    Map water, land;
    water.cells.resize(count);
    land.cells.resize(count);
    for (size_t cell = 0; cell < count; ++cell) {
        const bool isLand = ground.land[cell] != 0;
        // Noise gathers round its middle; spread the middle half over all the levels.
        int16_t high = int16_t(1 + std::clamp((hills[cell] - 16384) * 5 / 32768, 0, 4));
        int16_t deep = int16_t(-3 + std::clamp((depths[cell] - 16384) * 4 / 32768, 0, 3));
        if (ground.kept[cell] == keptLand) high = highestHeight;
        if (ground.kept[cell] == keptWater) deep = lowestHeight;
        if (ground.hasSites && ground.distance[cell] <= lowlandRadius) high = std::min(high, lowlandHeight);
        water.cells[cell].height = isLand ? int16_t(1) : deep;
        land.cells[cell].height = isLand ? high : int16_t(0);
    }
    RaiseSlopes(water, ground.grid);  // lifts water towards the coast's 0
    LowerSlopes(land, ground.grid);   // brings land down towards the coast's 1
    for (size_t cell = 0; cell < count; ++cell) {
        cells[cell].height = ground.land[cell] != 0 ? land.cells[cell].height : water.cells[cell].height;
    }
}

// When no cell reached `level`, the cell farthest from the other side gets
// it if it is far enough: the cells round it are kept at that level's noise
// limit and the heights made again. Returns whether anything changed.
bool ReachLevel(Ground& ground, const std::vector<Cell>& cells, bool highest) {
    const int16_t level = highest ? highestHeight : lowestHeight;
    for (const Cell& cell : cells) {
        if (cell.height == level) return false;
    }
    std::vector<size_t> otherSide;
    std::vector<uint8_t> thisSide(cells.size());
    for (size_t cell = 0; cell < cells.size(); ++cell) {
        const bool isLand = ground.land[cell] != 0;
        thisSide[cell] = isLand == highest ? 1 : 0;
        if (!thisSide[cell]) otherSide.push_back(cell);
        // A peak keeps clear of the lowland round the sites.
        if (highest && ground.hasSites && ground.distance[cell] < lowlandRadius + highestHeight - lowlandHeight) thisSide[cell] = 0;
    }
    if (otherSide.empty()) return false;
    std::vector<int32_t> distance, nearest;
    StepFromSources(ground.grid, otherSide, {}, false, distance, nearest);
    size_t farthest = 0;
    for (size_t cell = 0; cell < cells.size(); ++cell) {
        if (thisSide[cell] && (!thisSide[farthest] || distance[cell] > distance[farthest])) farthest = cell;
    }
    if (!thisSide[farthest]) return false;
    const int needed = highest ? mountainRadius + 1 : seaRadius + 1;
    if (distance[farthest] < needed) return false;
    for (size_t cell : Ball(ground.grid, farthest, needed - 1)) ground.kept[cell] = highest ? keptLand : keptWater;
    return true;
}

struct Attempt {
    Map map;
    Fairness fairness;
};

// One try at the whole map with the sites at `spots` (player k + 1's site
// first), or a plain map without sites.
Attempt MakeAttempt(GridSize grid, const std::vector<Spot>& spots, long landCells,
                    uint64_t seed) {
    const size_t count = size_t(grid.width) * (grid.height / 2);
    const int scale = std::max(4, std::min<int>(grid.width, grid.height / 2) / 4);
    Ground ground{grid, MakeNoise(grid, Hash(seed, 10), scale), std::vector<uint8_t>(count, notKept),
                  std::vector<uint8_t>(count, 0), {}, {}};
    const long waterCells = long(count) - landCells;
    std::vector<size_t> sites;
    for (const Spot& spot : spots) sites.push_back(CellIndexAt(grid, spot.x, spot.y));
    const long players = long(sites.size());

    // Distances from the sites; without sites, from the highest noise.
    ground.hasSites = players > 0;
    if (players > 0) {
        StepFromSources(grid, sites, {}, false, ground.distance, ground.region);
    } else {
        size_t highest = 0;
        for (size_t cell = 0; cell < count; ++cell) {
            if (ground.noise[cell] > ground.noise[highest]) highest = cell;
        }
        StepFromSources(grid, {highest}, {}, false, ground.distance, ground.region);
    }
    // The allowed cell farthest from the sites (or nearest the highest
    // noise), lower noise first among equals; false when none is allowed.
    const auto pick = [&](const std::vector<uint8_t>& allowed, bool far, size_t& best) {
        bool found = false;
        for (size_t cell = 0; cell < count; ++cell) {
            if (!allowed[cell]) continue;
            const int32_t d = ground.distance[cell], bestD = found ? ground.distance[best] : 0;
            if (!found || (far ? d > bestD : d < bestD) || (d == bestD && ground.noise[cell] < ground.noise[best])) {
                best = cell;
                found = true;
            }
        }
        return found;
    };

    // A sea deep enough for the lowest level, where the fewest sites lose land to it.
    std::vector<uint8_t> allowed(count, 1);
    size_t sea = 0;
    bool hasSea = false;
    if (waterCells >= 2 * BallCells(seaRadius) && pick(allowed, true, sea)) {
        hasSea = true;
        for (size_t cell : Ball(grid, sea, seaRadius)) ground.kept[cell] = keptWater;
    }
    // An island for the highest level when the sites' lands are too small to hold one.
    long siteLand = landCells;
    if (landCells >= 2 * BallCells(mountainRadius) && (players == 0 || landCells / players < mountainLand)) {
        std::vector<int32_t> fromSea, unused;
        if (hasSea) StepFromSources(grid, {sea}, {}, false, fromSea, unused);
        // Apart from the sea and, by a channel, from every site's land.
        long reach = 0;
        while (players > 0 && (2 * reach + 1) * (2 * reach + 1) < landCells / players) ++reach;
        for (size_t cell = 0; cell < count; ++cell) {
            allowed[cell] = (!hasSea || fromSea[cell] > seaRadius + mountainRadius + 1) &&
                            (players == 0 || ground.distance[cell] > reach + mountainRadius + 2);
        }
        size_t peak = 0;
        if (pick(allowed, players > 0, peak)) {
            for (size_t cell : Ball(grid, peak, mountainRadius + 1)) {
                const bool inner = StepDistance(grid, cell, peak) <= mountainRadius;
                if (ground.kept[cell] == notKept) ground.kept[cell] = inner ? keptLand : keptWater;
                if (inner && ground.kept[cell] == keptLand) {
                    ground.land[cell] = 1;
                    --siteLand;
                }
            }
        }
    }

    // Equal land for every site; what is left over, or finds no room, lies elsewhere.
    long freeLand = siteLand;
    if (players > 0) {
        const long quota = siteLand / players;
        for (long s = 0; s < players; ++s) freeLand -= GrowLand(ground, sites[size_t(s)], int32_t(s), quota);
    }
    AddFreeLand(ground, freeLand);

    Attempt attempt;
    attempt.map.playerCount = uint8_t(players);
    attempt.map.landingSiteCount = uint8_t(players);
    attempt.map.cells.assign(count, Cell());
    const std::vector<int32_t> hills = MakeNoise(grid, Hash(seed, 11), std::max(2, scale / 2));
    const std::vector<int32_t> depths = MakeNoise(grid, Hash(seed, 12), scale);
    ShapeHeights(ground, hills, depths, attempt.map.cells);
    const bool higher = ReachLevel(ground, attempt.map.cells, true);
    const bool deeper = ReachLevel(ground, attempt.map.cells, false);
    if (higher || deeper) ShapeHeights(ground, hills, depths, attempt.map.cells);

    for (long s = 0; s < players; ++s) {
        Cell& site = attempt.map.cells[sites[size_t(s)]];
        site.landingSite = true;
        site.owner = int16_t(s + 1);
    }
    attempt.fairness = MeasureFairness(grid, attempt.map, radius);
    return attempt;
}

struct Shortfall {
    const char* measure;
    double reached;
    int needed;  // percent
};

// The measure furthest below its bar.
Shortfall WorstShortfall(const Fairness& fairness) {
    const auto reached = [](const std::optional<double>& value) { return value ? *value : 0.0; };
    Shortfall worst{"local-land ratio", reached(fairness.localLandRatio), leastLocalLandPercent};
    const Shortfall others[] = {{"territory fairness", reached(fairness.territoryJain), leastTerritoryPercent},
                                {"opponent ratio", reached(fairness.opponentRatio), leastOpponentPercent}};
    for (const Shortfall& other : others) {
        if (other.reached * 100 - other.needed < worst.reached * 100 - worst.needed) worst = other;
    }
    return worst;
}

}  // namespace

bool IsFair(const Fairness& fairness) {
    const size_t n = fairness.sites.size();
    if (n < 2) return true;
    long leastLand = fairness.sites[0].localLand, mostLand = leastLand;
    int64_t sum = 0, sumOfSquares = 0;
    std::vector<int64_t> opponents;
    for (const SiteFairness& site : fairness.sites) {
        leastLand = std::min(leastLand, site.localLand);
        mostLand = std::max(mostLand, site.localLand);
        sum += site.territory;
        sumOfSquares += int64_t(site.territory) * site.territory;
        opponents.push_back(site.nearestOpponent);
    }
    const int64_t twiceMedian = TwiceMedian(opponents);
    const int64_t least = *std::min_element(opponents.begin(), opponents.end());
    // The bars in whole numbers, so that no rounding decides.
    return mostLand > 0 && 100 * leastLand >= leastLocalLandPercent * mostLand && sumOfSquares > 0 &&
           100 * sum * sum >= leastTerritoryPercent * int64_t(n) * sumOfSquares &&
           200 * least >= leastOpponentPercent * twiceMedian;
}

bool GenerateMap(const GenerateRequest& request, SizedMap& out, std::string& why) {
    const GridSize grid{uint16_t(request.width), uint16_t(request.height)};
    const long count = long(grid.width) * (grid.height / 2);
    const long waterCells = (long(request.waterPercent) * count + 50) / 100;
    const long landCells = count - waterCells;
    const int players = request.players;
    char text[200];
    if (players > landCells) {
        std::snprintf(text, sizeof text, "%dx%d with %d%% water has %ld land cell%s, too few for %d landing site%s",
                      request.width, request.height, request.waterPercent, landCells, landCells == 1 ? "" : "s",
                      players, players == 1 ? "" : "s");
        why = text;
        return false;
    }
    std::vector<Layout> layouts;
    if (players > 0) {
        layouts = CandidateLayouts(grid, players);
        if (layouts.empty()) {
            std::snprintf(text, sizeof text, "%dx%d is too small to spread %d landing sites evenly", request.width,
                          request.height, players);
            why = text;
            return false;
        }
    }
    // Any layout nearly as spread out as the best one may be drawn.
    size_t good = 1;
    while (good < layouts.size() && 10 * layouts[good].nearest >= 9 * layouts[0].nearest) ++good;

    Random random{Hash(request.seed, 0x6d6170)};
    const size_t first = players > 0 ? random.Below(uint32_t(good)) : 0;
    Attempt closest;
    bool any = false;
    for (int tryNumber = 0; tryNumber < attempts; ++tryNumber) {
        std::vector<Spot> spots;
        if (players > 0) {
            const Layout& layout = layouts[(first + size_t(tryNumber) / 2) % layouts.size()];
            // Turned round the wrap by an even number of columns, which keeps
            // every spot on a cell; flipped upside down, one column over.
            const int turn = 2 * int(random.Below(grid.width / 2));
            const bool flip = random.Below(2) == 1;
            std::vector<Spot> placed;
            for (Spot spot : layout.spots) {
                if (flip) spot = OnCell(grid, spot.x + 1, int(grid.height) - 1 - spot.y);
                placed.push_back(Spot{WrapColumn(spot.x + turn, grid.width), spot.y});
            }
            // Which player gets which spot.
            for (size_t k = placed.size(); k > 1; --k) std::swap(placed[k - 1], placed[random.Below(uint32_t(k))]);
            spots = placed;
        }
        Attempt attempt = MakeAttempt(grid, spots, landCells, random.Next());
        if (IsFair(attempt.fairness)) {
            out = SizedMap{grid, std::move(attempt.map)};
            return true;
        }
        const auto slack = [](const Attempt& a) {
            const Shortfall s = WorstShortfall(a.fairness);
            return s.reached * 100 - s.needed;
        };
        if (!any || slack(attempt) > slack(closest)) closest = std::move(attempt);
        any = true;
    }
    const Shortfall worst = WorstShortfall(closest.fairness);
    std::snprintf(text, sizeof text,
                  "cannot place %d landing sites fairly on %dx%d with %d%% water: the %s reaches %.2f at best, "
                  "%.2f is needed",
                  players, request.width, request.height, request.waterPercent, worst.measure, worst.reached,
                  worst.needed / 100.0);
    why = text;
    return false;
}
