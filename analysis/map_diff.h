// SPDX-License-Identifier: MIT
// What `mapeditor-tool diff` finds between two maps, and how it says it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "map/map_model.h"

struct CellChange {
    size_t cell;
    Cell before;
    Cell after;
};

struct MapDiff {
    bool sizeDiffers = false;  // then no cell is compared
    bool playersDiffer = false;
    std::vector<CellChange> changes;  // in cell order
    long heightChanges = 0;
    long ownerChanges = 0;
    long landingChanges = 0;
};

MapDiff DiffMaps(const SizedMap& before, const SizedMap& after);
bool Differ(const MapDiff& diff);

// The smallest box of grid positions holding every changed cell. The map
// wraps round horizontally, so the columns run from firstColumn rightwards
// to lastColumn, across the seam when lastColumn < firstColumn; of two
// equally small boxes the one that does not cross the seam is taken.
struct ChangeBox {
    int firstColumn = 0;
    int lastColumn = 0;
    int columns = 0;  // how many columns the box spans
    int firstRow = 0;
    int lastRow = 0;
};
// Needs at least one change.
ChangeBox BoundingBox(GridSize grid, const std::vector<CellChange>& changes);

// "Header: size 4 x 4 -> 8 x 4, players 2 -> 3", only what differs.
std::string FormatHeaderChange(const SizedMap& before, const SizedMap& after);
// "x,y (cell i): height a -> b, owner c -> d, landing e -> f", only the
// fields that changed.
std::string FormatCellChange(GridSize grid, const CellChange& change);
// The lines after the cells: how many changed by field and their box, and
// how many changes were left out of the list when `listed` is fewer than
// all of them (`limit` being the --limit in force). Needs a change.
std::string FormatDiffSummary(GridSize grid, const MapDiff& diff, size_t listed, long limit);
