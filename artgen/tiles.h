// SPDX-License-Identifier: MIT
// The fourteen map tiles and the minimap marker.
#pragma once

#include "artgen/raster.h"

namespace art {

// Tile i as artwork/tiles.h has it: 0..8 ground of heights -3..5, 9 border
// row, 10 cursor, 11 territory, 12 grid, 13 landing site.
constexpr int kTileCount = terrainTileCount;
Image MakeTile(int index);
Image MakePosRect();

}  // namespace art
