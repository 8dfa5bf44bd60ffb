// SPDX-License-Identifier: MIT
// Distances that look round on the drawn map, for the shapes of generated
// terrain: a step along a tile's edge counts 5 and one past its corner (two
// columns or two rows over) 7, so that the cells equally far from a point
// lie on a circle of the map as drawn, not on a diamond as steps do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/map_model.h"

// What one step along a tile's edge counts, and one past its corner.
constexpr int32_t roundStep = 5;
constexpr int32_t roundCornerStep = 7;

// What the step from `cell` to its neighbour `next` counts. The width is
// even, so a cell's column is odd when its index is: an odd column apart is
// a step along an edge.
inline int32_t RoundStepBetween(size_t cell, size_t next) {
    return ((cell ^ next) & 1) != 0 ? roundStep : roundCornerStep;
}

// Walks from all `sources` at once onto cells whose `passable` entry is
// non-zero (onto every cell when it is empty). Leaves in `distance` each
// reached cell's distance from its nearest source, -1 where none reaches,
// and, when `nearest` is given, the index in `sources` of that source.
void RoundDistanceFrom(GridSize grid, const std::vector<size_t>& sources, const std::vector<uint8_t>& passable,
                       std::vector<int32_t>& distance, std::vector<int32_t>* nearest = nullptr);
