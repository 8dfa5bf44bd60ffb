// SPDX-License-Identifier: MIT
// The heights of a generated map once its land is known: relief with
// mountain ranges and sea floors that deepen away from the coast, smoothed
// with the editor's own slope smoothing, then the flat land round the sites
// evened out ring by ring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/map_model.h"
#include "analysis/land_shape.h"

// Heights -3 .. 5, land 1 or more where `shape` has land and water 0 or
// less elsewhere, no two neighbours more than one level apart; start areas
// flat (1 or 2), the mountain island's middle as high as it can be.
// Returns each cell's hilliness (0 .. noiseTop): how much the ranges want a hill there.
std::vector<int32_t> ShapeHeights(GridSize grid, const LandShape& shape, uint64_t seed, int scale,
                                  std::vector<Cell>& cells);

// The share of the flat-land ratio's bar a radius of the profile must reach, in percent.
int FlatBarPercent(int radius);

// Raises flat cells to hills (3) round the sites with the most flat land and
// flattens hills round those with the least, until the flat-land ratio at
// each radius of the profile clears its bar, or no move is left. Hills rise
// where `hilliness` is highest and go where it is lowest, so that they grow
// out of the ranges rather than in rings. Land and water stay as they are.
void EvenFlatLand(GridSize grid, const LandShape& shape, const std::vector<size_t>& sites,
                  const std::vector<int32_t>& hilliness, std::vector<Cell>& cells);
