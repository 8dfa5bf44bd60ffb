// SPDX-License-Identifier: MIT
// What the overview pictures of balance and diff show on top of the ground.
#pragma once

#include "analysis/fairness.h"
#include "analysis/map_diff.h"
#include "pictures/overview_picture.h"

// Each site's territory tinted in its owner's colour, and the sites.
OverviewMarks MarksOfFairness(const SizedMap& map, const Fairness& fairness);
// Each cell of map B tinted by its owner, its landing sites, and the changed
// cells outlined (none when the sizes differ).
OverviewMarks MarksOfDiff(const MapDiff& diff, const SizedMap& after);
