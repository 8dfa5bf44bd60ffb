// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/map_diff.h"
#include "tests/map_fixture.h"

namespace {

// Each case puts its two cells at the same spot of two otherwise equal flat maps, so the diff must
// hold exactly one change, and each of the three per-field flags must be set just when that field
// differs between the case's cells.
TEST(MapDiff, EachChangedFieldAndOnlyThoseAreNamed) {
    const struct {
        Cell before, after;
        const char* line;  // for the cell at 3,3 of a 6 x 4 map: cell 9
    } cases[] = {
        {Cell(0, 0, false), Cell(2, 0, false), "3,3 (cell 9): height 0 -> 2"},
        {Cell(-3, 1, true), Cell(-1, 1, true), "3,3 (cell 9): height -3 -> -1"},
        {Cell(1, 0, false), Cell(1, 7, false), "3,3 (cell 9): owner 0 -> 7"},
        {Cell(1, 2, false), Cell(1, 2, true), "3,3 (cell 9): landing 0 -> 1"},
        {Cell(1, 2, true), Cell(1, 2, false), "3,3 (cell 9): landing 1 -> 0"},
        {Cell(5, 3, false), Cell(4, 3, true), "3,3 (cell 9): height 5 -> 4, landing 0 -> 1"},
        {Cell(-2, 31, true), Cell(7, 0, false), "3,3 (cell 9): height -2 -> 7, owner 31 -> 0, landing 1 -> 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SizedMap before = FlatMap(6, 4), after = FlatMap(6, 4);
        CellAt(before, 3, 3) = c.before;
        CellAt(after, 3, 3) = c.after;
        const MapDiff diff = DiffMaps(before, after);
        ASSERT_EQ(diff.changes.size(), 1u);
        EXPECT_EQ(diff.changes[0].cell, 9u);
        // The expected lines show the format: the position and index, then each changed field as
        // old -> new in the order height, owner, landing, joined by commas, with landing written
        // as 0 or 1.
        EXPECT_EQ(FormatCellChange(after.grid, diff.changes[0]), c.line);
        EXPECT_EQ(diff.heightChanges, c.before.height != c.after.height);
        EXPECT_EQ(diff.ownerChanges, c.before.owner != c.after.owner);
        EXPECT_EQ(diff.landingChanges, c.before.landingSite != c.after.landingSite);
        EXPECT_TRUE(Differ(diff));
    }
    // Two equal flat maps must not differ, so Differ is false when nothing changed.
    EXPECT_FALSE(Differ(DiffMaps(FlatMap(6, 4), FlatMap(6, 4))));
}

TEST(MapDiff, AHeaderChangeIsOneLineAndOnlySameSizesCompareCells) {
    SizedMap small = FlatMap(4, 4), wide = FlatMap(8, 2), fourPlayers = FlatMap(4, 4);
    fourPlayers.map.playerCount = 4;
    CellAt(fourPlayers, 1, 1).owner = 3;
    SizedMap tallFour = FlatMap(4, 8);
    tallFour.map.playerCount = 4;

    // 4 x 4 and 8 x 2 hold the same number of cells, yet no cell change is listed: cells are
    // compared only when the sizes match, not when the counts do.
    const MapDiff resized = DiffMaps(small, wide);  // the same number of cells
    EXPECT_TRUE(resized.sizeDiffers);
    EXPECT_FALSE(resized.playersDiffer);
    EXPECT_TRUE(resized.changes.empty());
    EXPECT_TRUE(Differ(resized));
    EXPECT_EQ(FormatHeaderChange(small, wide), "Header: size 4 x 4 -> 8 x 2");

    // The size is the same, so cells are compared here as well, and the one owner set in
    // fourPlayers shows up beside the header change.
    const MapDiff players = DiffMaps(small, fourPlayers);
    EXPECT_FALSE(players.sizeDiffers);
    EXPECT_TRUE(players.playersDiffer);
    EXPECT_EQ(players.changes.size(), 1u);
    EXPECT_EQ(FormatHeaderChange(small, fourPlayers), "Header: players 2 -> 4");

    // When both size and players differ, they share one header line, size first.
    EXPECT_EQ(FormatHeaderChange(small, tallFour), "Header: size 4 x 4 -> 4 x 8, players 2 -> 4");
}

// Only the cell index is filled in, from the column and row; before and after stay default because
// these cases vary only the positions.
std::vector<CellChange> ChangesAt(GridSize grid, const std::vector<std::pair<int, int>>& positions) {
    std::vector<CellChange> changes;
    for (const auto& p : positions) changes.push_back(CellChange{CellIndexAt(grid, p.first, p.second), Cell(), Cell()});
    return changes;
}

// Columns wrap and rows do not, so a box may run across the seam, with firstColumn greater than
// lastColumn; columns counts the span across it. In "the seam and the middle" on 16 columns,
// columns 0, 7 and 15 give 15..7, which is 9 columns, against 16 for 0..15 and 10 for 7..0.
TEST(MapDiff, TheBoxIsTheSmallestWithTheWrapInMind) {
    const struct {
        const char* name;
        int width;
        std::vector<std::pair<int, int>> positions;
        // In "a tie keeps the box off the seam", columns 0 and 4 on 8 columns span 5 either way
        // (0..4, or 4..0 across the seam), and the expected box is 0..4.
        int firstColumn, lastColumn, columns, firstRow, lastRow;
    } cases[] = {
        {"one cell", 16, {{5, 3}}, 5, 5, 1, 3, 3},
        {"inside the map", 16, {{4, 2}, {9, 7}, {6, 0}}, 4, 9, 6, 0, 7},
        {"both sides of the seam", 16, {{0, 0}, {1, 5}, {15, 1}, {14, 2}}, 14, 1, 4, 0, 5},
        {"the seam and the middle", 16, {{0, 0}, {7, 1}, {15, 1}}, 15, 7, 9, 0, 1},
        {"a tie keeps the box off the seam", 8, {{0, 4}, {4, 2}}, 0, 4, 5, 2, 4},
        {"the outer columns of a wide map", 65534, {{1, 1}, {65533, 1}}, 65533, 1, 3, 1, 1},
        {"every column", 2, {{0, 0}, {1, 1}}, 0, 1, 2, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight rows are enough for every case's rows, and the width is stored as uint16_t, so
        // 65534 columns still fit.
        const GridSize grid{uint16_t(c.width), 8};
        const ChangeBox box = BoundingBox(grid, ChangesAt(grid, c.positions));
        EXPECT_EQ(box.firstColumn, c.firstColumn);
        EXPECT_EQ(box.lastColumn, c.lastColumn);
        EXPECT_EQ(box.columns, c.columns);
        EXPECT_EQ(box.firstRow, c.firstRow);
        EXPECT_EQ(box.lastRow, c.lastRow);
    }
}

// Two cells change, one in height and one in owner and landing, so the per-field counts add up to
// 3 although 2 cells changed. The box 15..1 crosses the seam and spans columns 15, 0 and 1, which
// makes 3.
TEST(MapDiff, TheSummaryCountsByFieldGivesTheBoxAndWhatWasLeftOut) {
    SizedMap before = FlatMap(16, 6), after = FlatMap(16, 6);
    CellAt(after, 15, 1).height = 1;
    CellAt(after, 1, 5).owner = 2;
    CellAt(after, 1, 5).landingSite = true;
    const MapDiff diff = DiffMaps(before, after);
    const GridSize grid = after.grid;
    EXPECT_EQ(FormatDiffSummary(grid, diff, 2, 1000),
              "Changed: 2 of 48 cells (height 1, owner 1, landing 1)\n"
              "Box: x 15..1 across the seam, y 1..5 (3 columns, 5 rows)\n");
    // Passing 1 and 1 in place of 2 and 1000 leaves one change unlisted, and the summary then
    // opens with how many were left out and which limit would list them all.
    EXPECT_EQ(FormatDiffSummary(grid, diff, 1, 1),
              "Not listed: 1 more changed cell (--limit 1; --limit 2 lists them all)\n"
              "Changed: 2 of 48 cells (height 1, owner 1, landing 1)\n"
              "Box: x 15..1 across the seam, y 1..5 (3 columns, 5 rows)\n");
}

}  // namespace
