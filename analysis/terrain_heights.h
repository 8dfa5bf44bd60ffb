// SPDX-License-Identifier: MIT
// The heights of a generated map once its land is known: mountain ranges
// along the winding crests of a noise, their slopes several cells wide, woods
// and beaches by finer noise, sea floors deepening away from the coast, all
// kept within one level of their neighbours by the editor's slope smoothing;
// then the flat land round the sites evened out by woods grown and cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/map_model.h"
#include "analysis/land_shape.h"

// Heights in 1/levelOne parts of a level, before they are rounded down.
constexpr int32_t levelOne = 256;

// Heights -3 .. 5, land 1 or more where `shape` has land and water 0 or
// less elsewhere, no two neighbours more than one level apart; start areas
// flat (1 or 2), the mountain island's crest as high as it can be. `scale`
// is the relief's (columns between its coarsest lattice points). Returns
// each cell's height before rounding (in 1/levelOne of a level): where
// woods would grow first.
std::vector<int32_t> ShapeHeights(GridSize grid, const LandShape& shape, uint64_t seed, int scale,
                                  std::vector<Cell>& cells);

// The share of the flat-land ratio's bar a radius of the profile must reach, in percent.
int FlatBarPercent(int radius);

// Evens out the flat land the sites reach at each radius of the profile:
// woods (height 3) are grown round sites with the most and cleared round
// those with the least, each patch grown from one cell over the highest of
// `elevation` (as ShapeHeights returned it), so that it spreads like the
// woods round it rather than in rings; a patch is kept only when it brings
// the radius furthest from its bar nearer. Land and water stay as they are.
void EvenFlatLand(GridSize grid, const LandShape& shape, const std::vector<size_t>& sites,
                  const std::vector<int32_t>& elevation, std::vector<Cell>& cells);
