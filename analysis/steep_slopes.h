// SPDX-License-Identifier: MIT
// Neighbouring cells whose heights differ by more than one level: the slopes
// the editor's smoothing would never leave behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "map/map_model.h"

// One steep pair. Positions are plain ints: a map may be up to 65534
// columns wide or rows high, beyond what a grid position can hold.
struct SteepSlope {
    int x, y;            // the cell with the lower cell index
    size_t cell;
    int16_t height;
    int otherX, otherY;  // its neighbour
    size_t otherCell;
    int16_t otherHeight;
};

// Calls `found` once for every unordered pair of distinct neighbouring cells
// (the eight neighbours of the editor, wrapping round horizontally, cut off
// at the top and bottom) whose heights differ by more than one, in the order
// of the first cell's index. Returns how many there are: none for a map that
// does not hold all its cells.
long ForEachSteepSlope(const SizedMap& map, const std::function<void(const SteepSlope&)>& found);
