// SPDX-License-Identifier: MIT
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "artwork/colours.h"
#include "artwork/screen_layout.h"
#include "drawing/artwork_loading.h"
#include "drawing/map_drawing.h"
#include "gfx/pixels.h"
#include "gfx/surface.h"
#include "headless/map_picture.h"
#include "tests/map_fixture.h"

namespace {

// The generated artwork, loaded as a program drawing maps loads it.
SDL_Surface* tiles[terrainTileCount];
int colours[playerColourCount][3];
MarkerCache markers;
const MapArtwork artwork{tiles, colours, &markers};

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

// Locked: the tiles' pixels are run-length encoded once they have been drawn.
Rgb SurfacePixel(SDL_Surface* s, int x, int y) {
    Rgb c;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    SDL_GetRGB(ReadPixel(s, x, y), s->format, &c.r, &c.g, &c.b);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return c;
}

// A width x height part of a picture, from (left, top) on; columns wrap
// round like the map does.
struct Region {
    int left, top, width, height;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Keeps only the regions of the streamed picture, so that even the largest
// pictures are checked without being held whole.
void DrawRegions(const SizedMap& map, bool grid, std::vector<Region>& regions) {
    const PictureSize size = MapPictureSize(map.grid);
    for (Region& region : regions) region.pixels.assign(size_t(region.width) * size_t(region.height), Rgb{});
    int row = 0;
    std::string error;
    const bool drawn = DrawMapPicture(
        map, artwork, grid,
        [&](const uint8_t* rows, int count, size_t stride) {
            EXPECT_EQ(stride, size_t(size.width) * 3);
            for (int i = 0; i < count; ++i, ++row) {
                const uint8_t* line = rows + size_t(i) * stride;
                for (Region& region : regions) {
                    if (row < region.top || row >= region.top + region.height) continue;
                    for (int x = 0; x < region.width; ++x) {
                        const int column = ((region.left + x) % size.width + size.width) % size.width;
                        const uint8_t* p = line + size_t(column) * 3;
                        region.pixels[size_t(row - region.top) * size_t(region.width) + size_t(x)] =
                            Rgb{p[0], p[1], p[2]};
                    }
                }
            }
            return true;
        },
        error);
    EXPECT_TRUE(drawn) << error;
    EXPECT_EQ(row, size.height) << "rows handed out";
}

Region DrawRegion(const SizedMap& map, bool grid, int left, int top, int width, int height) {
    std::vector<Region> regions{Region{left, top, width, height, {}}};
    DrawRegions(map, grid, regions);
    return regions[0];
}

// Heights of every level and beyond, owners of the map and beyond the
// colour table, landing sites.
SizedMap BusyMap(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    return MakeMap(width, height, 5, [&](int, int) {
        const int owners[] = {0, 0, 1, 2, 5, 31, 40};
        return Cell(int16_t(int(random() % 13) - 5), int16_t(owners[random() % 7]), random() % 5 == 0);
    });
}

class MapPicture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(StartVideo(screenWidth, screenHeight, screenDepth, SDL_SWSURFACE, error)) << error;
        ASSERT_TRUE(LoadTerrainTiles(MAPEDITOR_ASSET_DIR, tiles, error)) << error;
        ASSERT_EQ(ReadPlayerColours(MAPEDITOR_ASSET_DIR, colours), playerColourCount);
    }
    static void TearDownTestSuite() {
        FreeTerrainTiles(tiles, markers);
        StopVideo();
    }

    // The editor's own view with its top-left at (vx, vy) must show exactly
    // the picture's pixels there; what lies below the map stays black.
    static void ExpectEditorViewMatches(const SizedMap& parsed, int vx, int vy, bool grid) {
        SCOPED_TRACE("view at " + std::to_string(vx) + "," + std::to_string(vy) + (grid ? " with grid" : ""));
        const PictureSize size = MapPictureSize(parsed.grid);
        const int viewWidth = 800, viewHeight = 400;
        const int rows = std::min(viewHeight, size.height - 16 * vy);
        const Region region = DrawRegion(parsed, grid, 32 * vx, 16 * vy, viewWidth, rows);

        // The editor's view, drawn in one go onto a surface like its screen.
        SDL_Surface* view = SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE);
        ASSERT_NE(view, nullptr) << SDL_GetError();
        ClearSurface(view);
        DrawMapView(parsed.map, parsed.grid, MapView{vx, vy, noCell, grid}, artwork, view);
        int mismatches = 0;
        for (int y = 0; y < viewHeight && mismatches < 5; ++y) {
            for (int x = 0; x < viewWidth && mismatches < 5; ++x) {
                const Rgb expected = y < rows ? region.At(x, y) : Rgb{0, 0, 0};
                const Rgb shown = SurfacePixel(view, x, y);
                if (shown == expected) continue;
                ++mismatches;
                ADD_FAILURE() << "view " << x << "," << y << " shows " << shown << ", the picture has " << expected;
            }
        }
        SDL_FreeSurface(view);
    }

    // The tile of a cell with no owner, no landing site and no grid: the
    // middle of its diamond is the terrain tile's own middle.
    static void ExpectTerrainTileAt(const Region& region, int x, int y, int height) {
        SDL_Surface* tile = tiles[TerrainTileIndex(height)];
        for (int dy = 10; dy < 22; ++dy) {
            for (int dx = 24; dx < 40; ++dx) {
                const int px = 32 * x + dx - region.left;
                const int py = 16 * y + dy - region.top;
                ASSERT_EQ(region.At(px, py), SurfacePixel(tile, dx, dy))
                    << "cell " << x << "," << y << " pixel " << dx << "," << dy;
            }
        }
    }
};

TEST_F(MapPicture, MatchesTheEditorsViewEverywhere) {
    const SizedMap map = BusyMap(30, 40, 1);
    // The editor keeps its view origin within -24 .. width - 25: the corner,
    // across the seam, the far corner and an odd origin.
    const int views[][2] = {{0, 0}, {-3, 0}, {5, 16}, {-17, 7}};
    for (bool grid : {false, true}) {
        for (const auto& view : views) ExpectEditorViewMatches(map, view[0], view[1], grid);
    }
}

TEST_F(MapPicture, NarrowAndLowMapsRepeatTheirColumnsLikeTheEditor) {
    ExpectEditorViewMatches(BusyMap(6, 8, 2), -21, 0, true);
    ExpectEditorViewMatches(BusyMap(2, 2, 3), -24, 0, false);
}

// Bands hold a fixed number of pixels: 10000 columns make bands of 13 pixel
// rows, which start within grid rows and on odd ones; 2000 columns bands of
// 4 grid rows (65 pixel rows cut to whole grid rows).
TEST_F(MapPicture, ThinBandsOfAWideMapJoinUp) {
    for (int width : {10000, 2000}) {
        const SizedMap map = BusyMap(width, 10, 4);
        ExpectEditorViewMatches(map, 0, 0, true);
        ExpectEditorViewMatches(map, width - 25, 0, false);
    }
}

// Columns past 32767 have no grid position in the editor; the picture still
// shows each of them with its own cell.
TEST_F(MapPicture, EveryColumnOfTheWidestMapAndEveryRowOfTheTallest) {
    // Differs between cells two columns or rows apart, so a cell drawn in
    // the wrong place shows the wrong tile.
    auto height = [](int i) { return (i / 2) % 9 - 3; };
    const SizedMap wide = MakeMap(65534, 2, 2, [&](int x, int) { return Cell(int16_t(height(x)), 0, false); });
    const int columns[] = {0, 1, 32766, 32767, 32768, 40001, 65532, 65533};
    std::vector<Region> regions;
    for (int x : columns) regions.push_back(Region{32 * x, 0, 64, 48, {}});
    DrawRegions(wide, false, regions);
    for (size_t i = 0; i < regions.size(); ++i) {
        const int x = columns[i];
        ExpectTerrainTileAt(regions[i], x, x & 1, height(x));
    }

    const SizedMap tall = MakeMap(2, 65534, 2, [&](int, int y) { return Cell(int16_t(height(y)), 0, false); });
    // Twice the picture's width: the tiles of column 1 wrap round.
    const Region region = DrawRegion(tall, false, 0, 16 * 40000, 128, 16 * 10);
    for (int y = 40000; y < 40008; ++y) ExpectTerrainTileAt(region, y & 1, y, height(y));
}

TEST_F(MapPicture, MinimapShowsLandAndWaterPerCell) {
    // 4 x 4: row 0 holds columns 0 and 2, row 1 columns 1 and 3, and so on.
    const SizedMap map = MakeMap(4, 4, 2, [](int x, int y) { return Cell(int16_t(x == y ? 1 : 0), 0, false); });
    const PictureSize size = MinimapPictureSize(map.grid);
    ASSERT_EQ(size.width, 8);
    ASSERT_EQ(size.height, 4);
    std::vector<uint8_t> picture;
    std::string error;
    ASSERT_TRUE(DrawMinimapPicture(
        map,
        [&](const uint8_t* rows, int count, size_t stride) {
            EXPECT_EQ(stride, 8u * 3);
            picture.insert(picture.end(), rows, rows + size_t(count) * stride);
            return true;
        },
        error))
        << error;
    ASSERT_EQ(picture.size(), 8u * 4 * 3);
    // L land, W water, . no cell: each cell is two pixels wide.
    const char* expected[] = {"LL..WW..", "..LL..WW", "WW..LL..", "..WW..LL"};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint8_t* p = &picture[(size_t(y) * 8 + size_t(x)) * 3];
            const Rgb want = expected[y][x] == 'L' ? Rgb{0, 255, 0} : expected[y][x] == 'W' ? Rgb{0, 0, 255} : Rgb{0, 0, 0};
            EXPECT_EQ((Rgb{p[0], p[1], p[2]}), want) << x << "," << y;
        }
    }
    // Too big for the panel's 200 x 200 box: the editor's whole-number scale.
    EXPECT_EQ(MinimapPictureSize(GridSize{256, 510}).width, 171);
    EXPECT_EQ(MinimapPictureSize(GridSize{256, 510}).height, 170);
}

TEST_F(MapPicture, AStoppedDrawingSaysSo) {
    int calls = 0;
    std::string error;
    EXPECT_FALSE(DrawMapPicture(FlatMap(64, 64), artwork, false, [&](const uint8_t*, int, size_t) { return ++calls < 2; },
                                error));
    EXPECT_EQ(calls, 2);
}

}  // namespace
