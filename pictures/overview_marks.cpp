// SPDX-License-Identifier: MIT
#include "pictures/overview_marks.h"

OverviewMarks MarksOfFairness(const SizedMap& map, const Fairness& fairness) {
    OverviewMarks marks;
    marks.tint.assign(map.map.cells.size(), 0);
    for (size_t cell = 0; cell < map.map.cells.size() && cell < fairness.territoryOf.size(); ++cell) {
        const int32_t site = fairness.territoryOf[cell];
        if (site >= 0) marks.tint[cell] = fairness.sites[size_t(site)].owner;
    }
    for (const SiteFairness& site : fairness.sites) marks.sites.push_back(site.cell);
    return marks;
}

OverviewMarks MarksOfDiff(const MapDiff& diff, const SizedMap& after) {
    OverviewMarks marks;
    const std::vector<Cell>& cells = after.map.cells;
    for (size_t i = 0; i < cells.size(); ++i) {
        marks.tint.push_back(cells[i].owner);
        if (cells[i].landingSite) marks.sites.push_back(i);
    }
    for (const CellChange& change : diff.changes) marks.outlined.push_back(change.cell);
    return marks;
}
