// SPDX-License-Identifier: MIT
// Where the landing sites of a generated map go: spread over the map by a
// random start and a few rounds of moving each site to the middle of the
// cells nearest it, so that no two sites crowd each other and the layout
// differs from seed to seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/map_model.h"
#include "analysis/map_noise.h"

// Rows kept free above and below the sites where the map is tall enough:
// the widest radius of the fairness profile, so an edge cuts no one's land.
int SiteMargin(GridSize grid);

// The fewest steps between two of `sites` over the median of each site's
// nearest: the opponent ratio of the layout, in percent.
int OpponentPercent(GridSize grid, const std::vector<size_t>& sites);

// Places `players` sites (player k + 1's first), each on a cell of its own,
// with an opponent ratio of `leastPercent` or more, drawn towards high
// `relief`; false when no layout tried reached the ratio. Two sites lie a
// distance apart that `layoutSeed` picks, so that every seed of a request
// has a layout of its own as long as there is room. With `teamSize` K > 1
// (dividing the players), players 1..K, K+1..2K, ... are teams: each team's
// sites are placed round a middle spread like single sites, near enough
// together that every site's teammates are nearer than any opponent.
bool PlaceSites(GridSize grid, int players, int leastPercent, const std::vector<int32_t>& relief, uint32_t layoutSeed,
                Random& random, std::vector<size_t>& sites, int teamSize = 1);

// Whether every site's farthest teammate (`sites` in player order, teams of
// `teamSize`) is nearer than its nearest opponent, by steps.
bool TeamsKeepTogether(GridSize grid, const std::vector<size_t>& sites, int teamSize);
