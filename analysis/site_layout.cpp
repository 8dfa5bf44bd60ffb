// SPDX-License-Identifier: MIT
#include "analysis/site_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "analysis/fairness.h"

namespace {

constexpr int placementTries = 8;
constexpr int candidatesPerSite = 5;
constexpr int mostRounds = 3;
constexpr int pushMoves = 400;
// 2^32 / the golden ratio: consecutive multiples of it spread evenly round 2^32.
constexpr uint64_t goldenFraction = 2654435769u;
// A cell's weight in a region's middle: 3 .. 6 from the lowest relief to the highest.
constexpr int64_t reliefWeightFloor = 3;
constexpr int reliefWeightShift = 14;

struct Band {
    int top, bottom;  // the rows sites may take
};

Band SiteBand(GridSize grid) {
    const int margin = SiteMargin(grid);
    return Band{margin, int(grid.height) - 1 - margin};
}

// A cell on row y near column x: the column moves one over when x + y is odd.
size_t CellNear(GridSize grid, int x, int y) {
    x = WrapColumn(x, grid.width);
    if (((x + y) & 1) != 0) x = WrapColumn(x + 1, grid.width);
    return CellIndexAt(grid, x, y);
}

size_t RandomCell(GridSize grid, Band band, Random& random) {
    const int y = band.top + int(random.Below(uint32_t(band.bottom - band.top + 1)));
    return CellNear(grid, int(random.Below(grid.width)), y);
}

// Best of a few random cells: the one farthest from the sites placed so far.
std::vector<size_t> SpreadStart(GridSize grid, int players, Band band, Random& random) {
    std::vector<size_t> sites;
    for (int k = 0; k < players; ++k) {
        size_t best = RandomCell(grid, band, random);
        long bestSteps = -1;
        for (int c = 0; c < candidatesPerSite && !sites.empty(); ++c) {
            const size_t cell = c == 0 ? best : RandomCell(grid, band, random);
            long steps = 1L << 30;
            for (size_t site : sites) steps = std::min(steps, StepDistance(grid, cell, site));
            if (steps > bestSteps) best = cell, bestSteps = steps;
        }
        sites.push_back(best);
    }
    return sites;
}

// Moves every site to the middle of the cells nearest it (Lloyd's method on
// the map's cylinder), each weighted by its relief so that sites drift
// towards high ground, kept within the band; false when two sites meet.
bool MoveToMiddles(GridSize grid, Band band, const std::vector<int32_t>& relief, std::vector<size_t>& sites) {
    std::vector<int32_t> distance, nearest;
    StepFromSources(grid, sites, {}, false, distance, nearest);
    std::vector<int64_t> sumX(sites.size(), 0), sumY(sites.size(), 0), count(sites.size(), 0);
    const int width = grid.width;
    for (size_t cell = 0; cell < nearest.size(); ++cell) {
        const size_t s = size_t(nearest[cell]);
        const GridPoint p = CellPoint(grid, cell), q = CellPoint(grid, sites[s]);
        int dx = p.x - q.x;
        if (dx > width / 2) dx -= width;
        if (dx < -width / 2) dx += width;
        const int64_t weight = reliefWeightFloor + (relief[cell] >> reliefWeightShift);
        sumX[s] += dx * weight;
        sumY[s] += (p.y - q.y) * weight;
        count[s] += weight;
    }
    for (size_t s = 0; s < sites.size(); ++s) {
        const GridPoint q = CellPoint(grid, sites[s]);
        const auto middle = [&](int64_t sum) { return int(sum >= 0 ? (sum + count[s] / 2) / count[s] : -((-sum + count[s] / 2) / count[s])); };
        const int y = std::clamp(q.y + middle(sumY[s]), band.top, band.bottom);
        sites[s] = CellNear(grid, q.x + middle(sumX[s]), y);
    }
    std::vector<size_t> sorted = sites;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// The least of the site's steps to every other site.
long NearestSteps(GridSize grid, const std::vector<size_t>& sites, size_t s, size_t cell) {
    long nearest = 1L << 30;
    for (size_t o = 0; o < sites.size(); ++o) {
        if (o != s) nearest = std::min(nearest, StepDistance(grid, cell, sites[o]));
    }
    return nearest;
}

// Moves the two sites nearest each other a step apart at a time, each to the
// neighbouring cell farthest from all others, until the nearest opponents are
// even enough or no move helps. Cheap: it never walks the map.
void PushApart(GridSize grid, Band band, int leastPercent, std::vector<size_t>& sites) {
    for (int move = 0; move < pushMoves && OpponentPercent(grid, sites) < leastPercent; ++move) {
        size_t a = 0, b = 1;
        long closest = 1L << 30;
        for (size_t i = 0; i < sites.size(); ++i) {
            for (size_t j = i + 1; j < sites.size(); ++j) {
                const long steps = StepDistance(grid, sites[i], sites[j]);
                if (steps < closest) closest = steps, a = i, b = j;
            }
        }
        bool moved = false;
        for (size_t s : {a, b}) {
            size_t best = sites[s];
            long bestSteps = NearestSteps(grid, sites, s, best);
            ForEachNeighbour(grid, sites[s], [&](size_t next) {
                const int y = CellPoint(grid, next).y;
                if (y < band.top || y > band.bottom) return;
                const long steps = NearestSteps(grid, sites, s, next);
                if (steps > bestSteps) best = next, bestSteps = steps;
            });
            moved = moved || best != sites[s];
            sites[s] = best;
        }
        if (!moved) return;
    }
}

// A circle of 32 directions, in 1/1024: cos and sin of k * 2pi / 32, so that
// team layouts are made in whole numbers as the rest of the generator.
constexpr int circleSteps = 32;
constexpr int circleCos[circleSteps] = {1024, 1004, 946,  851,  724,  569,  392,  200,  0,     -200, -392,
                                        -569, -724, -851, -946, -1004, -1024, -1004, -946, -851, -724, -569,
                                        -392, -200, 0,    200,  392,  569,  724,  851,  946,  1004};

int RoundedOver1024(int value) { return value >= 0 ? (value + 512) / 1024 : -((-value + 512) / 1024); }

// Team middles spread as single sites are, each team's sites on a small
// ring round its middle: a sixth of the steps between the nearest middles,
// so that teammates (at most two thirds of that apart, round the ring) stay
// nearer each other than any opponent.
bool PlaceTeams(GridSize grid, int players, int teamSize, int leastPercent, const std::vector<int32_t>& relief,
                uint32_t layoutSeed, Random& random, std::vector<size_t>& sites) {
    const int teams = players / teamSize;
    const Band band = SiteBand(grid);
    constexpr int leastRing = 2;
    for (int tryNumber = 0; tryNumber < placementTries; ++tryNumber) {
        std::vector<size_t> middles;
        if (!PlaceSites(grid, teams, leastPercent, relief, layoutSeed, random, middles)) return false;
        long apart = 1L << 30;
        for (size_t a = 0; a < middles.size(); ++a) {
            for (size_t b = a + 1; b < middles.size(); ++b) apart = std::min(apart, StepDistance(grid, middles[a], middles[b]));
        }
        const int ring = int(apart / 6);
        if (ring < leastRing) return false;
        sites.clear();
        const int turn = int(random.Below(circleSteps));
        for (int t = 0; t < teams; ++t) {
            const GridPoint middle = CellPoint(grid, middles[size_t(t)]);
            for (int j = 0; j < teamSize; ++j) {
                const int k = (turn + j * circleSteps / teamSize) % circleSteps;
                // A column is as wide on screen as two rows are tall.
                const int dx = RoundedOver1024(2 * ring * circleCos[k]);
                const int dy = RoundedOver1024(2 * ring * circleCos[(k + circleSteps * 3 / 4) % circleSteps]);
                sites.push_back(CellNear(grid, middle.x + dx, std::clamp(middle.y + dy, band.top, band.bottom)));
            }
        }
        std::vector<size_t> sorted = sites;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) continue;
        if (TeamsKeepTogether(grid, sites, teamSize) && OpponentPercent(grid, sites) >= leastPercent) return true;
    }
    return false;
}

}  // namespace

int SiteMargin(GridSize grid) {
    const int widest = profileRadii[std::size(profileRadii) - 1];
    return std::min(2 * widest, int(grid.height) / 5);
}

int OpponentPercent(GridSize grid, const std::vector<size_t>& sites) {
    if (sites.size() < 2) return 100;
    std::vector<long> nearest(sites.size(), 1L << 30);
    for (size_t a = 0; a < sites.size(); ++a) {
        for (size_t b = a + 1; b < sites.size(); ++b) {
            const long steps = StepDistance(grid, sites[a], sites[b]);
            nearest[a] = std::min(nearest[a], steps);
            nearest[b] = std::min(nearest[b], steps);
        }
    }
    const std::optional<double> ratio = MinOverMedian(nearest);
    return ratio ? int(*ratio * 100) : 0;
}

bool TeamsKeepTogether(GridSize grid, const std::vector<size_t>& sites, int teamSize) {
    for (size_t a = 0; a < sites.size(); ++a) {
        long mate = -1, opponent = 1L << 30;
        for (size_t b = 0; b < sites.size(); ++b) {
            if (b == a) continue;
            const long steps = StepDistance(grid, sites[a], sites[b]);
            if (a / size_t(teamSize) == b / size_t(teamSize)) mate = std::max(mate, steps);
            else opponent = std::min(opponent, steps);
        }
        if (mate >= opponent) return false;
    }
    return true;
}

bool PlaceSites(GridSize grid, int players, int leastPercent, const std::vector<int32_t>& relief, uint32_t layoutSeed,
                Random& random, std::vector<size_t>& sites, int teamSize) {
    if (teamSize > 1 && players > teamSize) return PlaceTeams(grid, players, teamSize, leastPercent, relief, layoutSeed, random, sites);
    const Band band = SiteBand(grid);
    const long cells = long(grid.width) * (band.bottom - band.top + 1) / 2;
    if (players > cells) return false;
    if (players == 2) {
        // Two sites are always even. What tells two layouts apart is the
        // distance between them: it steps through the room there is by the
        // golden ratio from seed to seed, so that neighbouring seeds differ.
        long across = 1;
        while ((across + 1) * (across + 1) <= cells / 2) ++across;
        sites = {RandomCell(grid, band, random)};
        std::vector<std::pair<long, size_t>> byDistance;
        for (size_t cell = 0; cell < size_t(grid.width) * (grid.height / 2); ++cell) {
            const int y = CellPoint(grid, cell).y;
            const long steps = StepDistance(grid, sites[0], cell);
            if (y >= band.top && y <= band.bottom && steps * 2 >= across) byDistance.push_back({steps, cell});
        }
        // The widest distance the band allows anywhere, so that the choice does not hang on the first site.
        const long widest = (grid.width / 2 + band.bottom - band.top) / 2;
        const long wanted = across / 2 + long((uint64_t(layoutSeed) * goldenFraction % (uint64_t(1) << 32)) *
                                              uint64_t(std::max(1L, widest - across / 2 + 1)) >> 32);
        long best = -1;
        for (const auto& [steps, cell] : byDistance) {
            if (best < 0 || std::labs(steps - wanted) < std::labs(best - wanted)) best = steps;
        }
        if (best >= 0) {
            std::vector<size_t> at;
            for (const auto& [steps, cell] : byDistance) {
                if (steps == best) at.push_back(cell);
            }
            sites.push_back(at[random.Below(uint32_t(at.size()))]);
            return true;
        }
    }
    for (int tryNumber = 0; tryNumber < placementTries; ++tryNumber) {
        sites = SpreadStart(grid, players, band, random);
        // A few more rounds than needed, chosen by the seed, so that layouts
        // do not all settle into the same even pattern.
        const int extra = int(random.Below(2));
        bool distinct = true;
        int round = 0;
        for (; round < mostRounds && distinct; ++round) {
            if (OpponentPercent(grid, sites) >= leastPercent + 5 && round > 0) break;
            distinct = MoveToMiddles(grid, band, relief, sites);
        }
        for (int k = 0; k < extra && distinct && players > 2; ++k) distinct = MoveToMiddles(grid, band, relief, sites);
        if (distinct) PushApart(grid, band, leastPercent + 5, sites);
        if (distinct && OpponentPercent(grid, sites) >= leastPercent) return true;
    }
    return false;
}
