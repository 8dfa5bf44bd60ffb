// SPDX-License-Identifier: MIT
// Re-levelling around cells a user set by hand: they keep their heights and
// the ground round them gives way, as the editor's brush makes it give way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "map/map_model.h"

// Two pinned cells whose heights differ by more than their step distance:
// no ground between them can be levelled.
struct PinConflict {
    size_t cell;
    size_t otherCell;
};

// Every cell with a non-zero `pinned` entry keeps its height; every other
// cell c becomes its height clamped to
//   [max over pinned p of h(p) - d(p, c), min over pinned p of h(p) + d(p, c)],
// d the step distance (round the wrap, rows cut off). For one raised cell on
// smooth ground this is what the editor's raise brush pressed that many
// times gives. Returns false with the first conflict, in cell order, and
// leaves `cells` untouched; else counts in `changed` the cells it moved.
bool RelevelPinned(GridSize grid, std::vector<Cell>& cells, const std::vector<uint8_t>& pinned, long& changed,
                   PinConflict& conflict);

// "x,y (cell i, height h)" for messages.
std::string CellName(GridSize grid, size_t cell);
std::string CellName(GridSize grid, size_t cell, int height);
// "mapeditor-tool cannot keep both ...": one line naming both cells.
std::string PinConflictText(GridSize grid, const std::vector<Cell>& cells, const PinConflict& conflict);
