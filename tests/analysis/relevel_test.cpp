// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "map/brushes.h"
#include "tests/map_fixture.h"
#include "analysis/relevel.h"

namespace {

// Smooth ground with hills and dips that reach round the seam: what the
// editor leaves behind.
SizedMap SmoothMap(int width, int height, uint32_t seed) {
    // A fixed seed makes every map repeatable.
    std::mt19937 random(seed);
    SizedMap parsed = MakeMap(width, height, 2, [&](int, int) {
        // Each cell gets a height from -3 to 5, an owner from 0 to 2, and a landing site about one
        // time in seven.
        return Cell(int16_t(int(random() % 9) - 3), int16_t(random() % 3), random() % 7 == 0);
    });
    Map map = parsed.map;
    // The editor's smoothing works on a copy, and only its cells are taken back.
    RaiseSlopes(map, parsed.grid);
    parsed.map.cells = map.cells;
    return parsed;
}

// One cell set `presses` levels up (or down) and pinned, against the
// editor's brush pressed that many times on the same cell.
TEST(RelevelPinned, OneChangedCellLevelsAsTheBrushDoes) {
    struct Case {
        int width, height, x, y;
        const char* where;
    };
    const Case cases[] = {
        {16, 12, 0, 0, "top-left corner"},      {16, 12, 15, 1, "seam column, first odd row"},
        {16, 12, 0, 10, "bottom row, column 0"}, {16, 12, 15, 11, "bottom-right corner"},
        {16, 12, 7, 5, "middle"},                {4, 8, 3, 3, "narrow map, seam"},
        {2, 6, 1, 5, "two columns, last row"},
    };
    for (const Case& c : cases) {
        // A positive count raises the cell, a negative one lowers it, up to 8 levels.
        for (const int presses : {1, 3, 8, -1, -4, -8}) {
            SCOPED_TRACE(std::string(c.where) + ", presses " + std::to_string(presses));
            // The seed comes from the position, so each case starts from its own map.
            const SizedMap base = SmoothMap(c.width, c.height, uint32_t(c.x * 31 + c.y));
            const GridSize grid = base.grid;
            Map brushed = base.map;
            for (int i = 0; i < std::abs(presses); ++i)
                BrushCell(brushed, grid, CellPos{int16_t(c.x), int16_t(c.y)}, BrushAltitude, 0, presses > 0);

            std::vector<Cell> cells = base.map.cells;
            const size_t changed = CellIndexAt(grid, c.x, c.y);
            // Only the changed cell's height is taken from the brushed map. Releveling around that
            // one pin must then reproduce the brushed map in every cell.
            cells[changed].height = brushed.cells[changed].height;
            std::vector<uint8_t> pinned(cells.size(), 0);
            pinned[changed] = 1;
            // moved starts at -1, which no count can equal, so a call that never sets it fails the
            // check.
            long moved = -1;
            PinConflict conflict{};
            ASSERT_TRUE(RelevelPinned(grid, cells, pinned, moved, conflict));
            long expectedMoved = 0;
            for (size_t i = 0; i < cells.size(); ++i) {
                ASSERT_EQ(cells[i].height, brushed.cells[i].height) << CellName(grid, i);
                // The pinned cell is not counted; moved counts only the other cells whose height
                // changed.
                if (i != changed && base.map.cells[i].height != cells[i].height) ++expectedMoved;
            }
            EXPECT_EQ(moved, expectedMoved);
        }
    }
}

// Many pinned cells at once: the clamp of every cell to the bounds the
// pinned cells set, computed here cell by cell from the step distance.
TEST(RelevelPinned, ManyChangedCellsMeetTheClampFormula) {
    std::mt19937 random(24);
    for (int round = 0; round < 40; ++round) {
        // Both sides are even: 2 to 24 columns and 2 to 20 rows.
        const int width = 2 * (1 + int(random() % 12));
        const int height = 2 * (1 + int(random() % 10));
        const SizedMap base = SmoothMap(width, height, uint32_t(round));
        const GridSize grid = base.grid;
        std::vector<Cell> cells = base.map.cells;
        std::vector<uint8_t> pinned(cells.size(), 0);
        // Pins that can stand together: heights from one smooth map, shifted as one.
        const SizedMap other = SmoothMap(width, height, uint32_t(round + 1000));
        for (size_t i = 0; i < cells.size(); ++i) {
            // About one cell in five is pinned.
            if (random() % 5 != 0) continue;
            pinned[i] = 1;
            cells[i].height = other.map.cells[i].height;
        }
        std::vector<Cell> expected = cells;
        // Each unpinned cell is clamped between the highest pin height minus step distance and the
        // lowest pin height plus step distance. A pin at 4 two steps away allows 2..6, so a cell
        // at 0 becomes 2.
        for (size_t c = 0; c < cells.size(); ++c) {
            if (pinned[c]) continue;
            long low = LONG_MIN, high = LONG_MAX;
            for (size_t p = 0; p < cells.size(); ++p) {
                if (!pinned[p]) continue;
                low = std::max(low, cells[p].height - StepDistance(grid, p, c));
                high = std::min(high, cells[p].height + StepDistance(grid, p, c));
            }
            // When no pin exists, low stays at LONG_MIN and the cell is kept as it was.
            if (low != LONG_MIN) expected[c].height = int16_t(std::clamp<long>(cells[c].height, low, high));
        }
        long moved = 0;
        PinConflict conflict{};
        ASSERT_TRUE(RelevelPinned(grid, cells, pinned, moved, conflict)) << round;
        for (size_t i = 0; i < cells.size(); ++i) ASSERT_EQ(cells[i].height, expected[i].height) << round << " " << i;
    }
}

// On flat ground, two pins stand together only when their heights differ by no more than the
// number of steps between them.
TEST(RelevelPinned, ChangedCellsTooCloseForTheirHeightsAreRefusedByName) {
    const SizedMap base = MakeMap(8, 8, 0, [](int, int) { return Cell(); });
    const GridSize grid = base.grid;
    struct Case {
        int x1, y1, h1, x2, y2, h2;
        bool stands;
    };
    const Case cases[] = {
        {2, 2, 5, 4, 2, 3, false},  // one step, two levels
        {2, 2, 5, 6, 2, 3, true},   // two steps, two levels
        {0, 0, -3, 7, 1, 0, false}, // round the seam: one step
        {0, 0, 5, 0, 6, 2, true},   // three steps, three levels
        {0, 0, 5, 0, 6, 1, false},
    };
    for (const Case& c : cases) {
        std::vector<Cell> cells = base.map.cells;
        std::vector<uint8_t> pinned(cells.size(), 0);
        const size_t a = CellIndexAt(grid, c.x1, c.y1), b = CellIndexAt(grid, c.x2, c.y2);
        cells[a].height = int16_t(c.h1);
        cells[b].height = int16_t(c.h2);
        pinned[a] = pinned[b] = 1;
        const std::vector<Cell> before = cells;
        long moved = 0;
        PinConflict conflict{};
        EXPECT_EQ(RelevelPinned(grid, cells, pinned, moved, conflict), c.stands) << c.x1 << "," << c.y1;
        if (c.stands) continue;
        // The conflict names the lower index first.
        EXPECT_EQ(conflict.cell, std::min(a, b));
        EXPECT_EQ(conflict.otherCell, std::max(a, b));
        // A refusal leaves every height as it was.
        for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i].height, before[i].height);
        // The text must name both cells together with their pinned heights.
        const std::string text = PinConflictText(grid, cells, conflict);
        EXPECT_NE(text.find(CellName(grid, a, c.h1)), std::string::npos) << text;
        EXPECT_NE(text.find(CellName(grid, b, c.h2)), std::string::npos) << text;
    }
}

}  // namespace
