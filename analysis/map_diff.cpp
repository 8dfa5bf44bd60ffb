// SPDX-License-Identifier: MIT
#include "analysis/map_diff.h"

#include <algorithm>

namespace {

// "1 column", "4 columns".
std::string Count(size_t count, const char* noun) {
    // Any count other than 1 takes the plural, so 0 gives "0 columns".
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

// Cells are compared only when both grids and both cell vectors match in size. A differing player
// count is recorded but does not stop the comparison.
MapDiff DiffMaps(const SizedMap& sizedBefore, const SizedMap& sizedAfter) {
    const Map& before = sizedBefore.map;
    const Map& after = sizedAfter.map;
    MapDiff diff;
    diff.sizeDiffers = sizedBefore.grid.width != sizedAfter.grid.width ||
                       sizedBefore.grid.height != sizedAfter.grid.height || before.cells.size() != after.cells.size();
    diff.playersDiffer = before.playerCount != after.playerCount;
    // With sizes differing, the changes and the counts stay empty, so only sizeDiffers tells that
    // the maps differ.
    if (diff.sizeDiffers) return diff;
    for (size_t i = 0; i < before.cells.size(); ++i) {
        const Cell& a = before.cells[i];
        const Cell& b = after.cells[i];
        const bool height = a.height != b.height;
        const bool owner = a.owner != b.owner;
        const bool landing = a.landingSite != b.landingSite;
        if (!(height || owner || landing)) continue;
        // One cell can change in several fields, so the three counts may add up to more than
        // changes.size().
        diff.changes.push_back(CellChange{i, a, b});
        diff.heightChanges += height;
        diff.ownerChanges += owner;
        diff.landingChanges += landing;
    }
    return diff;
}

bool Differ(const MapDiff& diff) { return diff.sizeDiffers || diff.playersDiffer || !diff.changes.empty(); }

ChangeBox BoundingBox(GridSize grid, const std::vector<CellChange>& changes) {
    ChangeBox box;
    // Columns are only marked here and turned into a range afterwards, because the range may wrap.
    // Rows do not wrap, so they keep a plain minimum and maximum.
    std::vector<bool> used(grid.width, false);
    // These starting values let the first change set both rows.
    box.firstRow = grid.height;
    box.lastRow = -1;
    for (const CellChange& change : changes) {
        const GridPoint p = CellPoint(grid, change.cell);
        used[size_t(p.x)] = true;
        box.firstRow = std::min(box.firstRow, p.y);
        box.lastRow = std::max(box.lastRow, p.y);
    }
    // The columns outside the box are the widest run of unused ones, the
    // run that wraps past the last column into the first included.
    const int width = grid.width;
    int first = 0;
    while (first < width && !used[size_t(first)]) ++first;
    // With at least one change, first is a used column, so this scan stops at first at the latest.
    int last = width - 1;
    while (last > first && !used[size_t(last)]) --last;
    box.firstColumn = first;
    box.lastColumn = last;
    // The box that does not cross the seam is taken to start with.
    box.columns = last - first + 1;
    int previous = first;
    // Each pair of neighbouring used columns bounds a gap. A box wrapping from x round to previous
    // leaves that gap out. For example, width 10 with columns 0 and 9 used starts as 0..9 (10
    // columns). At x = 9 with previous = 0, it gives 10 − 8 = 2 columns, from 9 round to 0.
    for (int x = first + 1; x <= last; ++x) {
        if (!used[size_t(x)]) continue;
        // The box from x round the seam to `previous` leaves out the gap between them.
        const int columns = width - (x - previous - 1);
        // The strict comparison keeps the box that does not cross the seam on a tie.
        if (columns < box.columns) {
            box.firstColumn = x;
            box.lastColumn = previous;
            box.columns = columns;
        }
        previous = x;
    }
    return box;
}

std::string FormatHeaderChange(const SizedMap& before, const SizedMap& after) {
    std::string line = "Header:";
    if (before.grid.width != after.grid.width || before.grid.height != after.grid.height) {
        line += " size " + std::to_string(before.grid.width) + " x " + std::to_string(before.grid.height) + " -> " +
                std::to_string(after.grid.width) + " x " + std::to_string(after.grid.height);
    }
    if (before.map.playerCount != after.map.playerCount) {
        // A trailing ':' means no part has been written yet, so a comma goes only between parts.
        if (line.back() != ':') line += ',';
        line += " players " + std::to_string(before.map.playerCount) + " -> " + std::to_string(after.map.playerCount);
    }
    return line;
}

std::string FormatCellChange(GridSize grid, const CellChange& change) {
    const GridPoint p = CellPoint(grid, change.cell);
    std::string line = std::to_string(p.x) + "," + std::to_string(p.y) + " (cell " + std::to_string(change.cell) + "):";
    // Each field is written only when it changed, with the same comma rule as the header line.
    const auto field = [&line](const char* name, int a, int b) {
        if (a == b) return;
        if (line.back() != ':') line += ',';
        line += std::string(" ") + name + " " + std::to_string(a) + " -> " + std::to_string(b);
    };
    field("height", change.before.height, change.after.height);
    field("owner", change.before.owner, change.after.owner);
    field("landing", change.before.landingSite, change.after.landingSite);
    return line;
}

std::string FormatDiffSummary(GridSize grid, const MapDiff& diff, size_t listed, long limit) {
    const size_t changed = diff.changes.size();
    std::string text;
    if (listed < changed) {
        text += "Not listed: " + Count(changed - listed, "more changed cell") + " (--limit " +
                std::to_string(limit) + "; --limit " + std::to_string(changed) + " lists them all)\n";
    }
    // The total is width × (height / 2), the cell count the generator and the noise also use. For
    // example, 64 x 64 gives 2048.
    text += "Changed: " + std::to_string(changed) + " of " + std::to_string(size_t(grid.width) * (grid.height / 2)) +
            " cells (height " + std::to_string(diff.heightChanges) + ", owner " + std::to_string(diff.ownerChanges) +
            ", landing " + std::to_string(diff.landingChanges) + ")\n";
    // BoundingBox needs a change, which is why the summary needs one too.
    const ChangeBox box = BoundingBox(grid, diff.changes);
    text += "Box: x " + std::to_string(box.firstColumn) + ".." + std::to_string(box.lastColumn) +
            (box.lastColumn < box.firstColumn ? " across the seam" : "") + ", y " + std::to_string(box.firstRow) +
            ".." + std::to_string(box.lastRow) + " (" + Count(size_t(box.columns), "column") + ", " +
            Count(size_t(box.lastRow - box.firstRow + 1), "row") + ")\n";
    return text;
}
