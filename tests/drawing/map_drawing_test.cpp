// SPDX-License-Identifier: MIT
// The map view drawn from what it is handed: a map, a view and the artwork.
#include "drawing/map_drawing.h"

#include <gtest/gtest.h>

#include <string>

#include "artwork/screen_layout.h"
#include "tests/drawing/probe_artwork.h"

namespace {

// Drives DrawMapView on a dummy SDL screen using probe artwork, in which each tile paints only its
// own colour into a known patch. SetUp starts video, builds the tiles and player colours, and
// makes a 64 x 64 map with 32 players. Each test edits cells or the view, calls Draw, then reads
// single pixels at a tile corner plus a probe offset. TearDown empties the marker cache, frees and
// clears every tile, then stops video.
class MapDrawingTest : public testing::Test {
protected:
    void SetUp() override {
        // The final argument 0 keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        std::string error;
        ASSERT_TRUE(StartVideo(screenWidth, screenHeight, screenDepth, SDL_SWSURFACE, error)) << error;
        MakeProbeArtwork(tiles, colours);
        InitMap(map, 64, 64, 32);
    }
    void TearDown() override {
        ReleaseMarkers(markers);
        for (SDL_Surface*& tile : tiles) {
            SDL_FreeSurface(tile);
            tile = nullptr;
        }
        StopVideo();
    }

    void Draw() {
        ClearSurface(screen);
        DrawMapView(map, grid, view, MapArtwork{tiles, colours, &markers}, screen);
    }
    // Pixels are compared as raw values, so expected colours are first mapped through the screen's
    // format.
    static Uint32 Colour(Rgb c) { return SDL_MapRGB(screen->format, c.r, c.g, c.b); }
    static Uint32 Pixel(int x, int y) { return ReadPixel(screen, x, y); }
    // The screen pixel at a probe of the tile of view position (x, y).
    Uint32 Probe(int x, int y, int probeX, int probeY) const {
        return Pixel(TileCornerX(view, x) + probeX, TileCornerY(view, y) + probeY);
    }
    // Counts exact matches over the rows of the map view only, so the panel below never counts.
    static int CountInView(Rgb c) {
        const Uint32 value = Colour(c);
        int n = 0;
        for (int y = 0; y < viewPixelHeight; ++y)
            for (int x = 0; x < screenWidth; ++x) n += Pixel(x, y) == value;
        return n;
    }
    Cell& CellAt(int x, int y) { return map.cells[CellIndexAt(grid, x, y)]; }

    SDL_Surface* tiles[terrainTileCount] = {};
    int colours[playerColourCount][3] = {};
    MarkerCache markers;
    Map map;
    const GridSize grid{64, 64};
    MapView view{0, 0, noCell, false};
};

TEST_F(MapDrawingTest, EachHeightShowsTheNearestGroundTile) {
    struct Case {
        int height, tile;
    };
    const Case cases[] = {{-3, 0}, {-2, 1}, {0, 3}, {4, 7},      {5, 8},
                          {6, 8},  {-4, 0}, {100, 8}, {32767, 8}, {-32768, 0}};
    int x = 2;
    // The cases go on row 4 at even columns 2, 4 and so on, so each lands on a drawn cell with its
    // own probe.
    for (const Case& c : cases) {
        CellAt(x, 4).height = int16_t(c.height);
        x += 2;
    }
    Draw();
    x = 2;
    for (const Case& c : cases) {
        EXPECT_EQ(Probe(x, 4, terrainProbeX, terrainProbeY), Colour(TerrainRgb(c.tile))) << "height " << c.height;
        // Heights below -3 give tile 0 and heights above 5 give tile 8; in between the tile is
        // height + 3, so 4 shows tile 7.
        EXPECT_EQ(TerrainTileIndex(c.height), c.tile);
        x += 2;
    }
    // An untouched cell shows tile 3, the tile for height 0.
    EXPECT_EQ(Probe(1, 5, terrainProbeX, terrainProbeY), Colour(TerrainRgb(3)));
}

TEST_F(MapDrawingTest, BorderRowAboveTheMapTakesOnlyTheBorderAndGridTiles) {
    for (bool grid : {false, true}) {
        view.grid = grid;
        Draw();
        // Row -1 is odd, so only odd columns hold cells there.
        for (int x = -1; x <= 23; x += 2) {
            EXPECT_EQ(Probe(x, -1, terrainProbeX, terrainProbeY), Colour(borderRgb)) << x;
            if (x >= 1) {  // the grid patch of column -1 lies left of the screen
                EXPECT_EQ(Probe(x, -1, gridProbeX, gridProbeY), Colour(grid ? gridRgb : borderRgb)) << x;
            }
        }
    }
    EXPECT_EQ(CountInView(cursorRgb), 0);

    // Two rows further down the border row is out of view.
    view.y = 2;
    Draw();
    EXPECT_EQ(Probe(1, 1, terrainProbeX, terrainProbeY), Colour(TerrainRgb(3)));
    EXPECT_EQ(CountInView(borderRgb), 0);
}

TEST_F(MapDrawingTest, MarkersTakeTheOwnersColourAndTheTilesStayAsTheyWere) {
    colours[7][0] = 256 + 9;  // only the low 8 bits of a component count
    colours[7][1] = 512 + 8;
    colours[7][2] = -1;
    const Uint32 grey = Colour(Rgb{128, 128, 128});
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
        {32, true, true, grey},                  // beyond the table
        {-1, true, true, grey},                  // 255
        {256, true, false, Colour(PlayerRgb(0))},
    };
    int x = 2;
    for (const Case& c : cases) {
        // Height 1 puts ground tile 4 under every marker, and the terrain probe checks that it
        // stays uncovered.
        CellAt(x, 6) = Cell(1, int16_t(c.owner), c.landing);
        x += 2;
    }
    const Uint32 ground = Colour(TerrainRgb(4));
    // Drawn twice: the second time from the marker cache.
    for (int round = 0; round < 2; ++round) {
        Draw();
        x = 2;
        for (const Case& c : cases) {
            // Owner 256 has low byte 0, so like owner 0 it shows no territory, yet its landing
            // site still takes entry 0.
            EXPECT_EQ(Probe(x, 6, territoryProbeX, territoryProbeY), c.territoryShown ? c.colour : ground)
                << "owner " << c.owner << " round " << round;
            EXPECT_EQ(Probe(x, 6, landingProbeX, landingProbeY), c.landing ? c.colour : ground)
                << "owner " << c.owner << " round " << round;
            EXPECT_EQ(Probe(x, 6, terrainProbeX, terrainProbeY), ground) << "owner " << c.owner;
            x += 2;
        }
    }
    // The shared territory tile still holds its original colour after all the tinting, so tinting
    // never writes into it; the surface is locked around the raw read when SDL requires it.
    SDL_Surface* tile = tiles[territoryTile];
    if (SDL_MUSTLOCK(tile)) SDL_LockSurface(tile);
    EXPECT_EQ(ReadPixel(tile, territoryProbeX, territoryProbeY), SDL_MapRGB(tile->format, 255, 200, 120));
    if (SDL_MUSTLOCK(tile)) SDL_UnlockSurface(tile);
}

TEST_F(MapDrawingTest, GridOnlyWhenShownAndTheCursorLiesOverItsOwnCell) {
    view.cursor = CellPos{6, 8};
    // Owner 3 checks that the territory marker still shows in the cursor's cell.
    CellAt(6, 8).owner = 3;
    for (bool grid : {false, true}) {
        view.grid = grid;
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
        EXPECT_EQ(CountInView(cursorRgb), 18);  // one patch of 6 x 3, and nowhere else
    }
}

TEST_F(MapDrawingTest, ViewsLeftOfTheSeamShowTheMapsLastColumns) {
    CellAt(63, 1).height = -1;
    CellAt(51, 1).height = 5;
    view = MapView{-12, 0, CellPos{59, 1}, false};  // view column -5 shows cell 59
    Draw();
    // View columns left of 0 wrap by 64: -1 shows cell 63 (height -1, tile 2) and -13 shows cell
    // 51 (height 5, tile 8).
    EXPECT_EQ(Probe(-1, 1, terrainProbeX, terrainProbeY), Colour(TerrainRgb(2)));
    EXPECT_EQ(Probe(-13, 1, terrainProbeX, terrainProbeY), Colour(TerrainRgb(8)));  // the margin column
    EXPECT_EQ(Probe(-5, 1, cursorProbeX, cursorProbeY), Colour(cursorRgb));
}

TEST_F(MapDrawingTest, ACursorOffTheMapIsNotDrawn) {
    // An x of 64 and a y of 64 each lie one past the 64 x 64 map.
    for (CellPos c : {noCell, CellPos{64, 0}, CellPos{2, 64}}) {
        view.cursor = c;
        Draw();
        EXPECT_EQ(CountInView(cursorRgb), 0) << c.x << "," << c.y;
    }
}

}  // namespace
