// SPDX-License-Identifier: MIT
// Editing operations on one cell, and the whole-map slope smoothing that
// keeps neighbouring heights within one level of each other.
#pragma once

#include <cstdint>

#include "map/map_model.h"

enum Brush : uint8_t {
    BrushAltitude = 0,
    BrushTerritory = 1,
    BrushLandingSites = 2,
};

// One step of `brush` on the cell at p: plus raises / claims it for `player`
// / sets a landing site, minus lowers / frees / clears. A raise or lower
// re-levels the whole map. A column left of 0 (on a row of the map) acts on
// the same column one turn round; any other position off the map changes
// nothing.
void BrushCell(Map& map, GridSize grid, CellPos p, uint8_t brush, uint8_t player, bool plus);
// Lifts every cell more than one level below a neighbour / sinks every cell
// more than one level above one, over the whole map.
void RaiseSlopes(Map& map, GridSize grid);
void LowerSlopes(Map& map, GridSize grid);
// The same on the current map.
void RaiseSlopes(Map& map);
void LowerSlopes(Map& map);
