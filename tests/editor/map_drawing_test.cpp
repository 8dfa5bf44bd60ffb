// SPDX-License-Identifier: MIT
#include "drawing/map_drawing.h"
#include "editor/map_view.h"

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
    static Uint32 Grey() { return Colour(Rgb{128, 128, 128}); }
};

TEST_F(MapDrawingTest, EachHeightShowsTheNearestGroundTile) {
    struct Case {
        int height, tile;
    };
    const Case cases[] = {{-3, 0}, {-2, 1}, {0, 3}, {4, 7},      {5, 8},
                          {6, 8},  {-4, 0}, {100, 8}, {32767, 8}, {-32768, 0}};
    int x = 2;
    for (const Case& c : cases) {
        CellAt(x, 4).height = int16_t(c.height);
        x += 2;
    }
    Draw();
    x = 2;
    for (const Case& c : cases) {
        EXPECT_EQ(Probe(x, 4, terrainProbeX, terrainProbeY), Colour(TerrainRgb(c.tile))) << "height " << c.height;
        EXPECT_EQ(TerrainTileIndex(c.height), c.tile);
        x += 2;
    }
    EXPECT_EQ(Probe(1, 5, terrainProbeX, terrainProbeY), Colour(TerrainRgb(3)));
    EXPECT_TRUE(viewDrawn);
}

TEST_F(MapDrawingTest, BorderRowAboveTheMapTakesOnlyTheBorderAndGridTiles) {
    cursor = noCell;  // (-1, -1) is a border position in view; no cursor there
    for (bool grid : {false, true}) {
        showGrid = grid;
        Draw();
        for (int x = -1; x <= 23; x += 2) {
            EXPECT_EQ(Probe(x, -1, terrainProbeX, terrainProbeY), Colour(borderRgb)) << x;
            EXPECT_EQ(TileCornerY(-1), -16);
            if (x >= 1) {  // the grid patch of column -1 lies left of the screen
                EXPECT_EQ(Probe(x, -1, gridProbeX, gridProbeY), Colour(grid ? gridRgb : borderRgb)) << x;
            }
        }
    }
    EXPECT_EQ(CountInView(cursorRgb), 0);

    // Scrolled down by two rows the border row is out of view.
    viewY = 2;
    Draw();
    EXPECT_EQ(Probe(1, 1, terrainProbeX, terrainProbeY), Colour(TerrainRgb(3)));
    EXPECT_EQ(CountInView(borderRgb), 0);
}

TEST_F(MapDrawingTest, MarkersTakeTheOwnersColour) {
    playerColours[7][0] = 256 + 9;  // only the low 8 bits of a component count
    playerColours[7][1] = 512 + 8;
    playerColours[7][2] = -1;
    struct Case {
        int owner;
        bool landing;
        bool territoryShown;
        Uint32 colour;
    };
    const Case cases[] = {
        {5, false, true, Colour(PlayerRgb(5))},
        {0, true, false, Colour(PlayerRgb(0))},  // an unclaimed landing site: entry 0
        {261, true, true, Colour(PlayerRgb(5))}, // low 8 bits of the owner
        {31, true, true, Colour(PlayerRgb(31))},
        {7, true, true, Colour(Rgb{9, 8, 255})},
        {32, true, true, Grey()},                // beyond the table
        {-1, true, true, Grey()},                // 255
        {256, true, false, Colour(PlayerRgb(0))},
    };
    int x = 2;
    for (const Case& c : cases) {
        CellAt(x, 6) = Cell(1, int16_t(c.owner), c.landing);
        x += 2;
    }
    const Uint32 ground = Colour(TerrainRgb(4));
    Draw();
    x = 2;
    for (const Case& c : cases) {
        EXPECT_EQ(Probe(x, 6, territoryProbeX, territoryProbeY), c.territoryShown ? c.colour : ground)
            << "owner " << c.owner;
        EXPECT_EQ(Probe(x, 6, landingProbeX, landingProbeY), c.landing ? c.colour : ground) << "owner " << c.owner;
        EXPECT_EQ(Probe(x, 6, terrainProbeX, terrainProbeY), ground) << "owner " << c.owner;
        x += 2;
    }
    // The tiles themselves are never repainted.
    SDL_Surface* tile = terrainTiles[territoryTile];
    if (SDL_MUSTLOCK(tile)) SDL_LockSurface(tile);
    EXPECT_EQ(ReadPixel(tile, territoryProbeX, territoryProbeY), SDL_MapRGB(tile->format, 255, 200, 120));
    if (SDL_MUSTLOCK(tile)) SDL_UnlockSurface(tile);
}

TEST_F(MapDrawingTest, GridOnlyWhenShownAndTheCursorLiesOverItsOwnCell) {
    cursor = CellPos{6, 8};
    CellAt(6, 8).owner = 3;
    for (bool grid : {false, true}) {
        showGrid = grid;
        Draw();
        EXPECT_EQ(Probe(6, 8, cursorProbeX, cursorProbeY), Colour(cursorRgb)) << "grid " << grid;
        EXPECT_EQ(Probe(6, 8, territoryProbeX, territoryProbeY), Colour(PlayerRgb(3)));
        for (const auto& [x, y] : {std::pair{4, 8}, std::pair{7, 9}, std::pair{0, 0}}) {
            EXPECT_EQ(Probe(x, y, gridProbeX, gridProbeY), Colour(grid ? gridRgb : TerrainRgb(3)));
            // The grid tile also covers the cursor's patch: only the cursor's
            // cell shows the cursor there, drawn after the grid.
            EXPECT_EQ(Probe(x, y, cursorProbeX, cursorProbeY), Colour(grid ? gridRgb : TerrainRgb(3)));
        }
        EXPECT_EQ(Probe(6, 8, gridProbeX, gridProbeY), Colour(grid ? gridRgb : TerrainRgb(3)));
    }
}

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
