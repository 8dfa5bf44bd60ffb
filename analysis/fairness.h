// SPDX-License-Identifier: MIT
// How fair a map's landing sites are to each other, measured in steps (a
// step goes to one of the eight neighbours the slope smoothing uses: the
// columns wrap round, the rows do not):
// - local land: the land cells (height 1 or more) a site reaches in at most
//   `radius` steps through land cells only;
// - territory: the land cells whose land-only step distance to the site is
//   smaller than to every other site;
// - nearest opponent: the fewest steps, through any cells, to another site.
// A site on water is still the start of its land-only paths; it counts only
// the land it reaches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "map/map_model.h"

constexpr int defaultFairnessRadius = 6;

struct SiteFairness {
    size_t cell;
    int x, y;
    int owner;
    long localLand;
    long territory;
    long nearestOpponent;  // -1 when there is no other site
};

struct Fairness {
    int radius = defaultFairnessRadius;
    std::vector<SiteFairness> sites;  // the landing sites in cell order
    // Per cell: the index in `sites` of the site whose territory it is, -1 for none.
    std::vector<int32_t> territoryOf;
    // Over the sites; empty with fewer than two sites, or when a ratio has
    // nothing to divide by (no site has any local land or any territory).
    std::optional<double> localLandRatio;  // min / max of local land
    std::optional<double> territoryJain;   // (sum t)^2 / (n * sum t^2)
    std::optional<double> opponentRatio;   // min / median of nearest opponent
};

bool IsLand(const Cell& cell);

// Measures every landing site of a map; nothing for a map that does not
// hold all its cells.
Fairness MeasureFairness(GridSize grid, const Map& map, int radius);
inline Fairness MeasureFairness(const SizedMap& sized, int radius) { return MeasureFairness(sized.grid, sized.map, radius); }

// Steps breadth-first from all `sources` at once, onto cells whose
// `passable` entry is non-zero (onto every cell when it is empty). Leaves in
// `distance` each reached cell's steps from its nearest source (-1 when none
// reaches it) and in `nearest` the index in `sources` of that source: with
// `markTies`, -2 where two sources or more are equally near; otherwise the
// one whose wave came first (the lowest index among equals at the start).
void StepFromSources(GridSize grid, const std::vector<size_t>& sources, const std::vector<uint8_t>& passable,
                     bool markTies, std::vector<int32_t>& distance, std::vector<int32_t>& nearest);
