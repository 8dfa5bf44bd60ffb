// SPDX-License-Identifier: MIT
// The editor's map view: its cursor and view origin wrapped round the seam
// before the drawing (tests/drawing/ tests the drawing itself), and the cells
// a click picks.
#include "editor/map_view.h"

#include "drawing/map_drawing.h"

#include "editor/pointer.h"
#include "tests/editor/view_fixture.h"

namespace {

class MapDrawingTest : public MapViewFixture {
protected:
    void Draw() {
        ClearSurface(screen);
        DrawMap(map);
    }
    static int CountInView(Rgb c) {
        const Uint32 value = Colour(c);
        int n = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 800; ++x) n += Pixel(x, y) == value;
        return n;
    }
};

TEST_F(MapDrawingTest, ColumnsLeftOfTheSeamShowTheMapsLastColumns) {
    CellAt(63, 63).height = 2;
    CellAt(63, 1).height = -1;
    CellAt(51, 1).height = 5;
    cursor = CellPos{63, 63};
    CentreView(cursor);
    EXPECT_EQ(viewX, 52);
    WrapViewOrigin();
    ASSERT_EQ(viewX, -12);
    ASSERT_EQ(viewY, 40);
    Draw();
    EXPECT_TRUE(viewDrawn);
    EXPECT_EQ(Pixel(352 + cursorProbeX, 368 + cursorProbeY), Colour(cursorRgb));
    EXPECT_EQ(Pixel(352 + terrainProbeX, 368 + terrainProbeY), Colour(TerrainRgb(5)));
    EXPECT_EQ(CountInView(cursorRgb), 18);  // one patch of 6 x 3, and nowhere else

    viewY = 0;
    Draw();
    EXPECT_EQ(Probe(-1, 1, terrainProbeX, terrainProbeY), Colour(TerrainRgb(2)));
    EXPECT_EQ(Probe(-13, 1, terrainProbeX, terrainProbeY), Colour(TerrainRgb(8)));  // the margin column

    // A click left the cursor on view column -5: drawn there, then known by
    // its column inside the map.
    cursor = CellPos{-5, 1};
    Draw();
    EXPECT_EQ(cursor.x, 59);
    EXPECT_EQ(cursor.y, 1);
    EXPECT_EQ(Pixel(224 + cursorProbeX, 16 + cursorProbeY), Colour(cursorRgb));
    EXPECT_EQ(CountInView(cursorRgb), 18);
}

TEST_F(MapDrawingTest, ACursorOffTheMapIsNotDrawn) {
    for (CellPos c : {noCell, CellPos{64, 0}, CellPos{2, 64}}) {
        cursor = c;
        Draw();
        EXPECT_EQ(CountInView(cursorRgb), 0) << c.x << "," << c.y;
        EXPECT_TRUE(SamePos(cursor, c)) << "only negative columns are wrapped";
    }
}

TEST_F(MapDrawingTest, NarrowMapRepeatsAcrossTheViewAndEveryCellCanBePicked) {
    // A separately sized map, so reading past its four cells shows up under
    // the sanitizer build.
    Map narrow;
    InitMap(narrow, 4, 2, 2);
    narrow.cells.shrink_to_fit();
    const int heights[4] = {-3, -2, -1, 0};  // cells (0,0), (1,1), (2,0), (3,1)
    for (int i = 0; i < 4; ++i) narrow.cells[i].height = int16_t(heights[i]);

    for (int target : {0, 1, 2, 3}) {
        const CellPos onMap{int16_t(target), int16_t(target % 2)};
        CentreView(onMap);
        WrapViewOrigin();
        ClearSurface(screen);
        DrawMap(narrow);
        bool sawTarget = false;
        for (int x = viewX - 1; x <= viewX + 24; ++x) {
            for (int y = 0; y <= 1; ++y) {
                if ((x + y) & 1) continue;
                const int cx = TileCornerX(x) + 32, cy = TileCornerY(y) + 16;
                if (cx < 0 || cx > 799 || cy < 0 || cy > 399) continue;
                const int column = ((x % 4) + 4) % 4;
                EXPECT_EQ(Pixel(cx, cy), Colour(TerrainRgb(heights[column] + 3))) << "view column " << x;
                mouseX = cx;
                mouseY = cy;
                const CellPos picked = PickCell(narrow);
                EXPECT_EQ(picked.x, x);
                EXPECT_EQ(picked.y, y);
                if (column == target) {
                    // Clicking it puts the cursor there; the next frame wraps
                    // the cursor onto the map and draws it on this very cell.
                    cursor = picked;
                    ClearSurface(screen);
                    DrawMap(narrow);
                    EXPECT_EQ(cursor.x, target);
                    EXPECT_EQ(Pixel(cx - 32 + cursorProbeX, cy - 16 + cursorProbeY), Colour(cursorRgb));
                    sawTarget = true;
                }
            }
        }
        EXPECT_TRUE(sawTarget) << "cell " << target << " never shown";
    }
}

}  // namespace
