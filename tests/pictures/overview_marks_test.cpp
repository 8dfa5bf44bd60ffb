// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "pictures/overview_marks.h"
#include "tests/map_fixture.h"

namespace {

TEST(OverviewMarks, TheOverviewOfBTintsOwnersMarksSitesAndOutlinesTheChanges) {
    SizedMap before = FlatMap(8, 4), after = FlatMap(8, 4);
    CellAt(after, 2, 0).owner = 3;             // cell 2: changed
    CellAt(after, 7, 3).landingSite = true;    // cell 15: changed
    CellAt(before, 4, 2).owner = 5;            // cell 12: changed
    CellAt(before, 1, 1).owner = 2;            // cell 1: the same in both
    CellAt(after, 1, 1).owner = 2;
    const OverviewMarks marks = MarksOfDiff(DiffMaps(before, after), after);
    std::vector<int> tint(16, 0);
    tint[1] = 2;
    tint[2] = 3;
    EXPECT_EQ(marks.tint, tint);
    EXPECT_EQ(marks.sites, std::vector<size_t>{15});
    EXPECT_EQ(marks.outlined, (std::vector<size_t>{2, 12, 15}));

    SizedMap resized = FlatMap(16, 2);
    resized.map.cells[3].landingSite = true;
    const OverviewMarks ofResized = MarksOfDiff(DiffMaps(before, resized), resized);
    EXPECT_TRUE(ofResized.outlined.empty());
    EXPECT_EQ(ofResized.sites, std::vector<size_t>{3});
}

}  // namespace
