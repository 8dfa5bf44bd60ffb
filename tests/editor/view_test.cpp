// SPDX-License-Identifier: MIT
#include "tests/editor/view_fixture.h"

namespace {

// Runs on the fixture's headless screen and reset editor state; the tests set the view state
// directly.
class ViewTest : public MapViewFixture {};

// Visible columns run from viewX - 1 to viewX + 24, and rows likewise: at view (-12, 6), column
// -13 and row 30 are in, and column 13 and row 4 are out.
TEST_F(ViewTest, VisibilityWindowHasOnePositionOfMarginLeftAndTop) {
    struct Case {
        int viewX, viewY, x, y;
        bool visible;
    };
    const Case cases[] = {
        {0, 0, -1, -1, true},   {0, 0, 24, 24, true},   {0, 0, -1, 24, true},
        {0, 0, 25, 0, false},   {0, 0, 0, 25, false},   {0, 0, -2, 0, false},
        {-12, 6, -13, 5, true}, {-12, 6, -14, 6, false}, {-12, 6, 12, 30, true},
        {-12, 6, 13, 6, false}, {-12, 6, 0, 4, false},
    };
    for (const Case& c : cases) {
        viewX = c.viewX;
        viewY = c.viewY;
        EXPECT_EQ(IsVisible(CellPos{int16_t(c.x), int16_t(c.y)}), c.visible)
            << "view " << c.viewX << "," << c.viewY << " position " << c.x << "," << c.y;
    }
}

// Expected origins are x - 12 and y - 12, with an odd value moved one step from zero (13 gives 2,
// 11 gives -2); rows are then clamped to 0 and to height - 24.
TEST_F(ViewTest, CentreViewRoundsOddOffsetsAwayFromZeroAndClampsRows) {
    struct Case {
        int width, height, x, y, viewX, viewY;
    };
    const Case cases[] = {
        {64, 64, 0, 0, -12, 0},   {64, 64, 13, 13, 2, 2},  {64, 64, 11, 11, -2, 0},
        {64, 64, 63, 63, 52, 40}, {64, 64, 15, 40, 4, 28}, {64, 64, 9, 1, -4, 0},
        {64, 20, 0, 10, -12, -4},  // a map lower than the view: the last clamp wins
        {64, 64, 30, 64, 18, 40},
    };
    for (const Case& c : cases) {
        InitMap(map, c.width, c.height, 2);
        // Set first, so the check shows that CentreView clears it.
        viewDrawn = true;
        CentreView(CellPos{int16_t(c.x), int16_t(c.y)});
        EXPECT_EQ(viewX, c.viewX) << c.x << "," << c.y;
        EXPECT_EQ(viewY, c.viewY) << c.x << "," << c.y;
        EXPECT_FALSE(viewDrawn);
    }
}

// The corners fit 32 pixels per column and 16 per row from the origin: (34 - 10) * 32 = 768.
TEST_F(ViewTest, TilesArePlacedRelativeToTheViewOrigin) {
    CentreView(CellPos{0, 0});
    EXPECT_EQ(TileCornerX(0), 384);
    EXPECT_EQ(TileCornerY(0), 0);
    EXPECT_EQ(TileCornerX(-13), -32);  // the left margin column
    EXPECT_EQ(TileCornerY(-1), -16);   // the border row
    viewX = 10;
    viewY = 4;
    EXPECT_EQ(TileCornerX(34), 768);
    EXPECT_EQ(TileCornerY(28), 384);
}

TEST_F(ViewTest, ViewOriginWrapsOnce) {
    struct Case {
        int width, before, after;
    };
    // Origins are kept in -24..width - 25 and are otherwise moved by one width: on width 64, 40
    // becomes -24 and -26 becomes 38.
    const Case cases[] = {
        {64, 40, -24}, {64, -26, 38}, {64, -24, -24}, {64, 39, 39}, {64, 0, 0},
        {64, 52, -12}, {26, 2, -24},  {26, 1, 1},     {26, -26, 0}, {100, 80, -20},
    };
    for (const Case& c : cases) {
        InitMap(map, c.width, 64, 2);
        viewX = c.before;
        WrapViewOrigin();
        EXPECT_EQ(viewX, c.after) << "width " << c.width << " from " << c.before;
    }
}

TEST_F(ViewTest, ViewOriginOnNarrowMapsSettlesAtOnceOnTheSameColumns) {
    for (int width : {2, 4, 10, 24}) {
        InitMap(map, width, 2, 2);
        for (int start = -90; start <= 90; ++start) {
            viewX = start;
            WrapViewOrigin();
            const int settled = viewX;
            EXPECT_GE(settled, -24);
            EXPECT_LE(settled, width - 25);
            // The double modulo keeps the remainder non-negative, so a shift by any whole number
            // of widths passes.
            EXPECT_EQ(((settled - start) % width + width) % width, 0) << width << " " << start;
            // A settled origin must stay put.
            WrapViewOrigin();
            EXPECT_EQ(viewX, settled) << "a second wrap moved the view, width " << width;
        }
    }
}

// Negative columns move by whole widths into 0..width - 1 (-25 on width 4 becomes 3), while
// columns past the width and (-1, -1) stay.
TEST_F(ViewTest, CursorWrapBringsNegativeColumnsIntoTheMapOnly) {
    struct Case {
        int width, x, y, wrappedX;
    };
    const Case cases[] = {
        {64, -5, 1, 59}, {64, -1, 23, 63}, {64, 64, 0, 64}, {64, -1, -1, -1},  // noCell stays
        {64, 12, 4, 12}, {4, -22, 0, 2},   {4, -25, 1, 3},
    };
    for (const Case& c : cases) {
        InitMap(map, c.width, 64, 2);
        cursor = CellPos{int16_t(c.x), int16_t(c.y)};
        WrapCursor();
        EXPECT_EQ(cursor.x, c.wrappedX) << c.x << "," << c.y;
        EXPECT_EQ(cursor.y, c.y);
    }
}

}  // namespace
