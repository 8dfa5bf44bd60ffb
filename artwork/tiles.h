// The fourteen map tiles and the minimap marker.
#pragma once

#include "artwork/raster.h"

namespace art {

constexpr int kTileCount = 14;
// Tile i: 0..8 ground of heights -3..5, 9 border row, 10 cursor,
// 11 territory, 12 grid, 13 landing site.
Image MakeTile(int index);
Image MakePosRect();

}  // namespace art
