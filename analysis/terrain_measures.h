// SPDX-License-Identifier: MIT
// Measures of how natural a map's land looks and how its sites are laid
// out, for the generator's own checks and for anyone who compares maps.
#pragma once

#include <cstddef>
#include <vector>

#include "map/map_model.h"

// The share, in percent, of coast cells (land with water among its eight
// neighbours) that lie on a straight coast: a run of 8 or more coast cells
// one diagonal step apart (along a diamond's edge) with water on the same
// side of each. 0 when there is no coast.
double StraightCoastPercent(GridSize grid, const std::vector<Cell>& cells);

// How much wetter, in percentage points, the cells about equally far from
// their two nearest sites (the step distances differ by 1 or less) are than
// the whole map; 0 with fewer than two sites.
double MidlineWetterPoints(GridSize grid, const std::vector<Cell>& cells, const std::vector<size_t>& sites);

// The step distances between every pair of sites, sorted: two layouts are
// the same when these are.
std::vector<long> LayoutKey(GridSize grid, const std::vector<size_t>& sites);
