// What diff's overview picture of map B shows.
#pragma once

#include "analysis/map_diff.h"
#include "pictures/overview_picture.h"

// Each cell tinted by its owner, its landing sites, and the changed cells
// outlined (none when the sizes differ).
OverviewMarks MarksOfDiff(const MapDiff& diff, const SizedMap& after);
