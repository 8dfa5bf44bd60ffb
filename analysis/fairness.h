// SPDX-License-Identifier: MIT
// How fair a map's landing sites are to each other, measured in steps (a
// step goes to one of the eight neighbours the slope smoothing uses: the
// columns wrap round, the rows do not):
// - local land: the land cells (height 1 or more) a site reaches in at most
//   `radius` steps through land cells only;
// - territory: the land cells whose land-only step distance to the site is
//   smaller than to every other site;
// - nearest opponent: the fewest steps, through any cells, to another site;
//   by land: the same through land cells only (a site on water starts such
//   paths but is never reached by them);
// - flat land within R: the flat cells (height 1 or 2, where players build)
//   a site reaches in at most R steps through land cells only;
// - landmass: the land cells connected to each other by steps;
// - territory flat land: the flat cells of a site's territory;
// - reach (Rmax): the larger of 12 and half the median over the sites of
//   the nearest opponent, rounded down: how far players get before they meet;
// - thin connection: two sites of one landmass that eroding it by one step
//   (every land cell with a water neighbour becomes water, and so does every
//   land cell on the top or bottom edge: a bridge squeezed against the edge
//   is no wider than it looks) leaves in different pieces.
// A site on water is still the start of its land-only paths; it counts only
// the land it reaches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "map/map_model.h"

constexpr int defaultFairnessRadius = 6;
// The radii at which flat land is compared: the start, and ever wider rings
// where players expand.
constexpr int profileRadii[] = {4, 6, 9, 12};

struct SiteFairness {
    size_t cell;
    int x, y;
    int owner;
    long localLand;
    long territory;
    long nearestOpponent;  // -1 when there is no other site
    long nearestOpponentByLand;  // -1 when no other site is reachable over land
    std::vector<long> flatLand;  // one per entry of Fairness::radii
    int landmass;                // 1 .. number of landmasses; 0 for a site on water
    long territoryFlat;          // the flat cells of its territory
};

struct Fairness {
    int radius = defaultFairnessRadius;
    std::vector<int> radii;  // ascending, each once
    std::vector<SiteFairness> sites;  // the landing sites in cell order
    // Per cell: the index in `sites` of the site whose territory it is, -1 for none.
    std::vector<int32_t> territoryOf;
    int landmasses = 0;  // on the whole map, with a site or without
    // Over the sites; empty with fewer than two sites, or when a ratio has
    // nothing to divide by (no site has any local land or any territory).
    std::optional<double> localLandRatio;  // min / max of local land
    std::optional<double> territoryJain;   // (sum t)^2 / (n * sum t^2)
    std::optional<double> opponentRatio;   // min / median of nearest opponent
    std::vector<std::optional<double>> flatRatio;  // per radius: min / max of flat land
    std::optional<double> territoryFlatRatio;      // min / max of territory flat land
};

// The reach is never less than the widest radius the generator levels at.
constexpr int smallestReach = 12;
// The profile starts where a start area is no longer all of a site's land.
constexpr int firstReachRadius = 3;

// A landmass that erosion parts: the pieces on either side of the narrowest
// way between them, and the eroded cells that way crosses (widen the land
// round these and the pieces stay joined).
struct ThinConnection {
    int landmass;
    size_t siteA, siteB;        // indices in Fairness::sites: each piece's site nearest the way
    std::vector<size_t> cells;  // in order from siteA's side to siteB's
};

struct Reach {
    int reach = smallestReach;  // Rmax
    std::vector<int> radii;     // firstReachRadius .. reach
    // Per radius: each site's flat land within it (in the order of
    // Fairness::sites), and poorest / richest (empty with fewer than two
    // sites or when no site has any).
    std::vector<std::vector<long>> flatLand;
    std::vector<std::optional<double>> ratio;
    // Per landmass that erosion parts into k pieces holding sites: the k - 1
    // narrowest ways that join them again, each found from the pieces already
    // joined to the nearest piece not yet joined.
    std::vector<ThinConnection> thin;
};

bool IsLand(const Cell& cell);
bool IsFlatLand(const Cell& cell);

// The profile's radii with `extra` added (when it is not there already), ascending.
std::vector<int> ProfileWith(int extra);

// Measures every landing site of a map: local land at `radius`, flat land at
// each of `radii`; nothing for a map that does not hold all its cells.
Fairness MeasureFairness(GridSize grid, const Map& map, int radius,
                         const std::vector<int>& radii = ProfileWith(defaultFairnessRadius));
inline Fairness MeasureFairness(const SizedMap& sized, int radius,
                                const std::vector<int>& radii = ProfileWith(defaultFairnessRadius)) {
    return MeasureFairness(sized.grid, sized.map, radius, radii);
}

// The reach profile and thin connections of a map `fairness` measured.
Reach MeasureReach(GridSize grid, const Map& map, const Fairness& fairness);
inline Reach MeasureReach(const SizedMap& sized, const Fairness& fairness) {
    return MeasureReach(sized.grid, sized.map, fairness);
}
// Rmax of the sites `fairness` measured.
int ReachOfSites(const Fairness& fairness);

// Numbers each landmass 1, 2, ... in the order of its first cell; 0 on water.
// Returns how many there are.
int LabelLandmasses(GridSize grid, const std::vector<Cell>& cells, std::vector<int32_t>& landmassOf);

// min / median of `values` (the median of an even count is the mean of the
// middle two); empty when there are fewer than two or the median is 0.
std::optional<double> MinOverMedian(const std::vector<long>& values);

// Steps breadth-first from all `sources` at once, onto cells whose
// `passable` entry is non-zero (onto every cell when it is empty). Leaves in
// `distance` each reached cell's steps from its nearest source (-1 when none
// reaches it) and in `nearest` the index in `sources` of that source: with
// `markTies`, -2 where two sources or more are equally near; otherwise the
// one whose wave came first (the lowest index among equals at the start).
void StepFromSources(GridSize grid, const std::vector<size_t>& sources, const std::vector<uint8_t>& passable,
                     bool markTies, std::vector<int32_t>& distance, std::vector<int32_t>& nearest);

