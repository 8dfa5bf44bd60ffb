// SPDX-License-Identifier: MIT
// Evens out how much land each site of a generated map reaches over land
// within each radius of the fairness profile, by moving coast: a cell of
// coast goes under water near a site with the most, and one comes up near a
// site with the least, so that the map's water share stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/map_model.h"

// `groupOf` is each cell's group of sites (land of two groups never touches),
// `keptWater` the cells that must stay water, `purpose` as in land_shape.h:
// only plain cells move: of the coast, those of lowest `relief` go under and
// those of highest come up, so that the coast keeps following the relief.
void EvenLand(GridSize grid, const std::vector<size_t>& sites, const std::vector<int32_t>& groupOf,
              const std::vector<uint8_t>& keptWater, const std::vector<uint8_t>& purpose,
              const std::vector<int32_t>& relief, std::vector<uint8_t>& land);
