#include "tool/diff_marks.h"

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
