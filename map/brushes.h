// Editing operations on the cell under the cursor, and the whole-map slope
// smoothing that keeps neighbouring heights within one level of each other.
#pragma once

#include "map/map_model.h"

constexpr int16_t lowestHeight = -3;
constexpr int16_t highestHeight = 5;

// Applies currentBrush to the cursor's cell: plus raises / claims / sets,
// minus lowers / frees / clears. Always clears viewDrawn.
void ApplyBrush(Map& map, bool plus);
void RaiseSlopes(Map& map);
void LowerSlopes(Map& map);
