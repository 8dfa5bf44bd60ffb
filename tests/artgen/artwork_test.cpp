// SPDX-License-Identifier: MIT
// The artwork contract: what the editor's drawing code takes for granted
// about the generated pictures, colours and font.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "artwork/colours.h"
#include "artwork/tiles.h"
#include "tests/artgen/art_files.h"

using namespace artcheck;

namespace {

// ARTWORK_DIR names the artwork the build produced. Every Load and the generator comparison read
// under it.
const std::string kDir = ARTWORK_DIR;

// Failure is reported through EXPECT, so the calling test carries on with whatever ReadPng left in
// the Picture.
Picture Load(const std::string& name) {
    Picture p;
    std::string error;
    EXPECT_TRUE(ReadPng(kDir + "/" + name, p, error)) << error;
    return p;
}

// As the tests below use them, tiles 0..3 are water, 4..8 land, 9 border ground, 10 the cursor, 11
// territory, 12 the grid and 13 the landing site.
Picture Tile(int i) { return Load("terrain/" + std::to_string(i) + ".png"); }

// The diamond of a 64 x 32 tile: pixel centres strictly inside |x - 32| / 32 +
// |y - 16| / 16 < 1. Its copies at the view's placement cover the plane once.
bool InDiamond(int x, int y) {
    // Pixel centres sit at x + 0.5. Multiplying |x + 0.5 - 32| / 32 + |y + 0.5 - 16| / 16 < 1 by
    // 32 gives this form. Example: (1, 15) gives 30.5 + 1 = 31.5 and is inside, but (0, 15) gives
    // 32.5 and is not. The bounds checks make any coordinate off the tile count as outside, so
    // OnRim can probe x = -1 or x = 64.
    return x >= 0 && y >= 0 && x < 64 && y < 32 && std::fabs(x - 31.5) + 2 * std::fabs(y - 15.5) < 32;
}
// Whether a diamond pixel touches the outside with one of its four sides.
bool OnRim(int x, int y) {
    // Uses the four side neighbours only. (1, 15) is on the rim because (0, 15) is outside, while
    // a pixel whose only outside neighbour is diagonal is not.
    return InDiamond(x, y) && (!InDiamond(x - 1, y) || !InDiamond(x + 1, y) || !InDiamond(x, y - 1) ||
                               !InDiamond(x, y + 1));
}

// Luma with the Rec. 601 weights, 0..255 for 8-bit channels. Magenta, for example, comes to about
// 105.3.
double Luma(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }
// Plain Euclidean distance in RGB space. Black to white is about 441.7.
double Distance(Rgb a, Rgb b) {
    double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

// Averages only the 1024 diamond pixels, with truncating integer division, so the magenta corners
// never pull the mean.
Rgb MeanOfDiamond(const Picture& t) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if (InDiamond(x, y)) {
                Rgb c = t.At(x, y);
                r += c.r;
                g += c.g;
                b += c.b;
                ++n;
            }
    return {int(r / n), int(g / n), int(b / n)};
}

std::string Show(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

}  // namespace

// Fourteen terrain tiles, 0..13, must all be 64 x 32. ASSERT stops at the first file that fails to
// read.
TEST(ArtworkPictures, AreRgbPicturesOfTheirSizes) {
    struct Case {
        std::string name;
        int w, h;
    };
    std::vector<Case> cases = {{"intro.png", 800, 600}, {"GUI.png", 800, 600}, {"posrect.png", 48, 24}};
    for (int i = 0; i < 14; ++i) cases.push_back({"terrain/" + std::to_string(i) + ".png", 64, 32});
    for (const Case& c : cases) {
        Picture p;
        std::string error;
        ASSERT_TRUE(ReadPng(kDir + "/" + c.name, p, error)) << error;
        EXPECT_EQ(p.w, c.w) << c.name;
        EXPECT_EQ(p.h, c.h) << c.name;
    }
}

TEST(ArtworkPictures, MarkerColourAndMagentaOnlyWhereTheyBelong) {
    // The marker colour is repainted in player colours, so any stray marker
    // pixel elsewhere would change colour on screen.
    std::vector<std::string> noMarker = {"intro.png", "GUI.png", "posrect.png"};
    // Tiles 11 and 13 are the ones meant to carry marker pixels, so they are left out of this
    // check.
    for (int i = 0; i < 14; ++i)
        if (i != 11 && i != 13) noMarker.push_back("terrain/" + std::to_string(i) + ".png");
    for (const std::string& name : noMarker) {
        Picture p = Load(name);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) ASSERT_NE(p.At(x, y), kMarker) << name << " at " << x << "," << y;
    }
    // The intro is shown without a colour key: magenta would show as magenta.
    Picture intro = Load("intro.png");
    for (int y = 0; y < intro.h; ++y)
        for (int x = 0; x < intro.w; ++x) ASSERT_NE(intro.At(x, y), kMagenta) << x << "," << y;
}

// `(pixel is magenta) == InDiamond` is true both for a transparent pixel inside the diamond and
// for painted ground outside it, so each counts as one wrong pixel.
TEST(TerrainTiles, GroundFillsExactlyTheDiamond) {
    for (int i = 0; i <= 9; ++i) {
        Picture t = Tile(i);
        int wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) wrong += (t.At(x, y) == kMagenta) == InDiamond(x, y);
        EXPECT_EQ(wrong, 0) << "tile " << i;
    }
}

TEST(TerrainTiles, GroundTilesTileThePlaneOnceWithoutGaps) {
    // Lay a patch by the view's placement with a varying mix of ground tiles
    // and count how often each pixel is painted: gaps show as 0, overlaps
    // (which would make the picture depend on drawing order) as 2 or more.
    Picture tiles[10];
    // Only the ten ground tiles 0..9 take part in the tiling.
    for (int i = 0; i < 10; ++i) tiles[i] = Tile(i);
    const int W = 640, H = 320;
    Picture patch = Blank(W, H, kMagenta);
    std::vector<int> painted(size_t(W) * H, 0);
    // Copy (x, y) goes at pixel (x * 32, y * 16) and only where x + y is even, which forms the
    // chequer lattice of diamonds. Starting at -2 and running 2 past the end lets partial diamonds
    // reach the patch borders.
    for (int y = -2; y < H / 16 + 2; ++y)
        for (int x = -2; x < W / 32 + 2; ++x) {
            // In C++ a negative odd sum gives -1 here, which is still non-zero, so parity works
            // for the negative lattice positions too.
            if ((x + y) % 2 != 0) continue;
            // Adding 100 keeps the index non-negative: the smallest value is -14 - 6 + 100 = 80.
            // That gives a varied but repeatable choice of tile for each position.
            const Picture& t = tiles[unsigned(x * 7 + y * 3 + 100) % 10];
            for (int ty = 0; ty < 32; ++ty)
                for (int tx = 0; tx < 64; ++tx) {
                    int px = x * 32 + tx, py = y * 16 + ty;
                    if (px < 0 || py < 0 || px >= W || py >= H || t.At(tx, ty) == kMagenta) continue;
                    patch.Set(px, py, t.At(tx, ty));
                    ++painted[size_t(py) * W + px];
                }
        }
    int gaps = 0, overlaps = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The patch starts as magenta from Blank, so any pixel still magenta after painting
            // was covered by no tile.
            gaps += patch.At(x, y) == kMagenta;
            overlaps += painted[size_t(y) * W + x] > 1;
        }
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(overlaps, 0);
}

TEST(TerrainTiles, SameGroundJoinsWithoutAVisibleSeam) {
    // Next to a copy of itself a ground tile must not show its edges: the
    // typical colour step between neighbouring pixels across a tile edge is
    // no larger than inside a tile (catches shading that restarts in every
    // tile), and the rim is not lighter or darker than the rest (catches a
    // bevel).
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        // Takes the upper middle element for even sizes, and 0 for an empty list.
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    for (int i = 0; i <= 9; ++i) {
        Picture t = Tile(i);
        const int W = 256, H = 128;
        Picture patch = Blank(W, H, kMagenta);
        std::vector<int> owner(size_t(W) * H, -1);
        int copy = 0;
        for (int y = -2; y < H / 16 + 2; ++y)
            for (int x = -2; x < W / 32 + 2; ++x, ++copy) {
                if ((x + y) % 2 != 0) continue;
                for (int ty = 0; ty < 32; ++ty)
                    for (int tx = 0; tx < 64; ++tx) {
                        int px = x * 32 + tx, py = y * 16 + ty;
                        // Ground pixels are chosen by the diamond's geometry, not by the tile's
                        // magenta, which the previous two tests already check.
                        if (px < 0 || py < 0 || px >= W || py >= H || !InDiamond(tx, ty)) continue;
                        patch.Set(px, py, t.At(tx, ty));
                        owner[size_t(py) * W + px] = copy;
                    }
            }
        std::vector<double> inside, across;
        // The loops stop one short of the right and bottom edges, so both the right and the lower
        // neighbour exist.
        for (int y = 0; y < H - 1; ++y)
            for (int x = 0; x < W - 1; ++x)
                for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                    double d = Distance(patch.At(x, y), patch.At(x + dx, y + dy));
                    // Pairs whose two pixels came from the same copy count as inside steps. Pairs
                    // that straddle two copies count as steps across an edge.
                    bool same = owner[size_t(y) * W + x] == owner[size_t(y + dy) * W + x + dx];
                    (same ? inside : across).push_back(d);
                }
        double in = median(inside), out = median(across);
        // The across median may exceed the inside median by 30 % plus 1. With an inside median of
        // 4, for example, the limit is 6.2.
        EXPECT_LE(out, in * 1.3 + 1.0) << "tile " << i << ": step across edges " << out << ", inside " << in;

        double rim = 0, all = 0;
        int nRim = 0, nAll = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                if (!InDiamond(x, y)) continue;
                all += Luma(t.At(x, y));
                ++nAll;
                if (OnRim(x, y)) {
                    rim += Luma(t.At(x, y));
                    ++nRim;
                }
            }
        // The mean luma of the rim pixels must lie within 10 of the mean over the whole diamond.
        EXPECT_NEAR(rim / nRim, all / nAll, 10) << "tile " << i << ": rim against the whole diamond";
    }
}

TEST(TerrainTiles, HeightsAreDistinctWaterBlueLandNot) {
    Rgb mean[10];
    for (int i = 0; i < 10; ++i) mean[i] = MeanOfDiamond(Tile(i));
    // Compares neighbouring heights 0/1 through 8/9, each pair at least 35 apart in RGB.
    for (int i = 0; i < 8; ++i)
        EXPECT_GE(Distance(mean[i], mean[i + 1]), 35) << "tiles " << i << " and " << i + 1 << ": " << Show(mean[i])
                                                     << " " << Show(mean[i + 1]);
    for (int i = 0; i <= 3; ++i) {
        // Blue must exceed the larger of red and green by at least 30 on every water tile.
        EXPECT_GE(mean[i].b - std::max(mean[i].r, mean[i].g), 30) << "water tile " << i << " " << Show(mean[i]);
        if (i > 0) {
            EXPECT_GT(Luma(mean[i]), Luma(mean[i - 1])) << "water gets lighter towards the shore";
        }
    }
    for (int i = 4; i <= 8; ++i)
        EXPECT_LT(mean[i].b - std::max(mean[i].r, mean[i].g), 15) << "land tile " << i << " " << Show(mean[i]);
    // Border ground: dark and without a hue.
    EXPECT_LT(Luma(mean[9]), 70);
    // The border tile's channel spread must stay at most 12, so it stays close to grey.
    EXPECT_LE(std::max({mean[9].r, mean[9].g, mean[9].b}) - std::min({mean[9].r, mean[9].g, mean[9].b}), 12);
    // Shaded or textured, not flat-filled.
    for (int i = 0; i <= 9; ++i) {
        Picture t = Tile(i);
        std::map<int, int> shades;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                if (InDiamond(x, y)) ++shades[int(Luma(t.At(x, y)))];
        // Counts distinct integer luma values inside the diamond. Fewer than 6 would mean a nearly
        // flat fill.
        EXPECT_GE(shades.size(), 6u) << "tile " << i;
    }
}

// Pictures of one block per cell shade each level with its colour in the
// artwork description: it must stay the colour its tile reads as.
TEST(TerrainTiles, LevelColoursAreTheTilesOwn) {
    // Each channel of the tile's diamond mean must lie within 40 of its entry in levelColours, for
    // every index below levelTileCount.
    for (int i = 0; i < levelTileCount; ++i) {
        const Rgb mean = MeanOfDiamond(Tile(i));
        const RgbColour level = levelColours[i];
        EXPECT_LE(std::max({std::abs(mean.r - level.r), std::abs(mean.g - level.g), std::abs(mean.b - level.b)}), 40)
            << "tile " << i << " " << Show(mean);
    }
}

// The grid tile must be dark (luma below 60) on the rim and magenta everywhere else. The cursor
// must be bright (above 200) on the rim and magenta outside the diamond.
TEST(TerrainTiles, CursorAndGridAreOutlinesOfTheDiamond) {
    Picture cursor = Tile(10), grid = Tile(12);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            Rgb g = grid.At(x, y);
            if (OnRim(x, y)) {
                EXPECT_LT(Luma(g), 60) << "grid rim at " << x << "," << y;
                EXPECT_GT(Luma(cursor.At(x, y)), 200) << "cursor rim at " << x << "," << y;
                // The cursor's second pixel inward is bright too.
                int inward = x < 32 ? x + 1 : x - 1;
                // Near the top and bottom tips the rim is more than one pixel wide. There the
                // inward pixel is itself on the rim and is already checked above.
                if (!OnRim(inward, y)) {
                    EXPECT_GT(Luma(cursor.At(inward, y)), 200) << inward << "," << y;
                }
            } else {
                EXPECT_EQ(g, kMagenta) << "grid at " << x << "," << y;
            }
            if (!InDiamond(x, y)) {
                EXPECT_EQ(cursor.At(x, y), kMagenta) << "cursor at " << x << "," << y;
            }
        }
    // The cursor leaves the cell's ground visible.
    for (int y = 8; y < 24; ++y)
        for (int x = 20; x < 44; ++x)
            if (std::fabs(x - 31.5) + 2 * std::fabs(y - 15.5) < 20) {
                // Inside the smaller diamond whose bound is 20 instead of 32 (five eighths the
                // size), every cursor pixel must be transparent.
                EXPECT_EQ(cursor.At(x, y), kMagenta) << x << "," << y;
            }
}

// Every pixel outside the diamond must be transparent. Of the diamond's 1024 pixels, marker pixels
// must number between 1024 / 6 = 170 and 512.
TEST(TerrainTiles, TerritoryMarksAVisibleBandAndLeavesTheGround) {
    Picture t = Tile(11);
    int marker = 0, diamond = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            Rgb c = t.At(x, y);
            if (!InDiamond(x, y)) {
                EXPECT_EQ(c, kMagenta) << x << "," << y;
                continue;
            }
            ++diamond;
            marker += c == kMarker;
        }
    EXPECT_GE(marker, diamond / 6) << "marker pixels " << marker << " of " << diamond;
    EXPECT_LE(marker, diamond / 2);
    // The ground shows in the middle and along every part of the rim.
    EXPECT_EQ(t.At(31, 15), kMagenta);
    EXPECT_EQ(t.At(32, 16), kMagenta);
    for (auto [x, y] : {std::pair{1, 15}, std::pair{62, 16}, std::pair{31, 0}, std::pair{32, 31}})
        EXPECT_EQ(t.At(x, y), kMagenta) << x << "," << y;
}

// The symbol must have at least 60 marker pixels, and its bounding box must be centred within 6
// pixels of (32, 16) and be at least 12 pixels wide.
TEST(TerrainTiles, LandingSiteIsACentredOutlinedSymbol) {
    Picture t = Tile(13);
    // The starting extremes are reversed, and with no marker pixels the marker count fails the
    // check of 60.
    int minX = 64, maxX = -1, minY = 32, maxY = -1, marker = 0, bareEdges = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            if (t.At(x, y) != kMarker) continue;
            ++marker;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            // Each marker pixel borders only marker or dark pixels, so the
            // symbol reads on any ground in any player colour.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= 64 || ny >= 32) continue;
                    Rgb n = t.At(nx, ny);
                    // A neighbour counts as bare when it is not marker and its luma is above 70.
                    // Magenta, at about 105, counts, so the symbol may not touch transparency
                    // directly.
                    if (n != kMarker && Luma(n) > 70) ++bareEdges;
                }
        }
    EXPECT_GE(marker, 60);
    EXPECT_EQ(bareEdges, 0);
    EXPECT_NEAR((minX + maxX) / 2.0, 32, 6);
    EXPECT_NEAR((minY + maxY) / 2.0, 16, 6);
    EXPECT_GE(maxX - minX, 12);
}

// The outermost ring of the 48 x 24 picture must be bright (luma above 200) and every pixel inside
// it magenta.
TEST(ArtworkPictures, PositionMarkerIsAOnePixelFrame) {
    Picture p = Load("posrect.png");
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x) {
            bool frame = x == 0 || y == 0 || x == 47 || y == 23;
            if (frame) {
                EXPECT_GT(Luma(p.At(x, y)), 200) << x << "," << y;
            } else {
                EXPECT_EQ(p.At(x, y), kMagenta) << x << "," << y;
            }
        }
}

TEST(ArtworkPictures, GuiLeavesTheMapMinimapAndTextVisible) {
    Picture gui = Load("GUI.png");
    auto opaqueIn = [&](int x0, int y0, int x1, int y1) {
        int opaque = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) opaque += gui.At(x, y) != kMagenta;
        return opaque;
    };
    EXPECT_EQ(opaqueIn(0, 0, 799, 395), 0) << "map view";
    EXPECT_EQ(opaqueIn(600, 400, 799, 599), 0) << "minimap";
    EXPECT_EQ(opaqueIn(0, 484, 599, 599), 0) << "panel text";
    int decorated = opaqueIn(0, 400, 599, 483);
    // The band 0..599 by 400..483 holds 600 * 84 = 50400 pixels, so more than 25200 of them must
    // be opaque.
    EXPECT_GT(decorated, 600 * 84 / 2) << "the free part of the panel carries the decoration";
}

TEST(PlayerColours, ThirtyTwoDistinctColoursThatShowOnEveryGround) {
    std::vector<Rgb> colours;
    // The ASSERT guarantees exactly 32 entries, so colours[0] below exists.
    ASSERT_TRUE(ReadPlayerColours(kDir + "/PColors.txt", colours)) << "32 lines of R G B";
    Rgb zero = colours[0];
    EXPECT_GE(std::min({zero.r, zero.g, zero.b}), 180) << "entry 0 is light";
    EXPECT_LE(std::max({zero.r, zero.g, zero.b}) - std::min({zero.r, zero.g, zero.b}), 30) << "and neutral";
    // The ground colours are the diamond means of tiles 0..8. The border tile 9 is not among them.
    Rgb ground[9];
    for (int i = 0; i < 9; ++i) ground[i] = MeanOfDiamond(Tile(i));
    for (size_t i = 0; i < colours.size(); ++i) {
        EXPECT_NE(colours[i], kMagenta) << i;
        EXPECT_NE(colours[i], kMarker) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE(Distance(colours[i], colours[j]), 40)
                << "players " << j << " and " << i << ": " << Show(colours[j]) << " " << Show(colours[i]);
        // Entry 0 is only required to be light and neutral. The 60-unit distance from every ground
        // applies to entries 1..31.
        if (i == 0) continue;
        for (int g = 0; g < 9; ++g)
            EXPECT_GE(Distance(colours[i], ground[g]), 60)
                << "player " << i << " " << Show(colours[i]) << " on ground " << g << " " << Show(ground[g]);
    }
}

TEST(BitmapFont, FilesHaveTheirSizes) {
    Font font;
    ASSERT_TRUE(ReadFont(kDir + "/font", font));
    EXPECT_EQ(font.size, 256);
    // The atlas holds one byte of coverage per pixel, 256 * 256 = 65536 bytes. font.dat holds one
    // advance per code, 256 bytes.
    EXPECT_EQ(font.raw.size(), 65536u);
    EXPECT_EQ(font.advance.size(), 256u);
}

TEST(BitmapFont, EveryGlyphLiesInsideTheStripTheTextDrawerTakes) {
    Font font;
    ASSERT_TRUE(ReadFont(kDir + "/font", font));
    ASSERT_EQ(font.raw.size(), 65536u);
    ASSERT_EQ(font.advance.size(), 256u);
    for (int code = 0; code < 256; ++code) {
        bool drawn = (code >= 32 && code <= 126) || code >= 160;
        int adv = font.advance[size_t(code)];
        // This is the same strip PrintText copies with a 16-pixel cell. For an advance of 7, left
        // = 8 - 3 = 5 and right = 14, so ink may occupy only columns 5..13.
        int left = 8 - adv / 2, right = left + adv + 2;  // strip, cell coordinates
        int ink = 0, outside = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Row (code / 16) * 16 + y and column (code % 16) * 16 + x of the 256-wide atlas
                // address the glyph's own 16 x 16 cell.
                int v = font.raw[size_t((code / 16) * 16 + y) * 256 + (code % 16) * 16 + x];
                if (v == 0) continue;
                ++ink;
                outside += x < left || x >= right;
            }
        if (!drawn) {
            EXPECT_EQ(ink, 0) << "code " << code;
            continue;
        }
        EXPECT_EQ(outside, 0) << "code " << code << " advance " << adv;
        EXPECT_LE(adv, 14) << "code " << code;
        // Codes 32 and 160 are the space characters and may be blank. Every other drawn code must
        // have some ink.
        if (code != 32 && code != 160) {
            EXPECT_GT(ink, 0) << "code " << code;
        }
    }
    EXPECT_GE(font.advance[' '], 3);
    EXPECT_LE(font.advance[' '], 6);
}

TEST(BitmapFont, ReadsOnSixteenPixelLinesAndFitsThePanel) {
    Font font;
    ASSERT_TRUE(ReadFont(kDir + "/font", font));
    ASSERT_EQ(font.raw.size(), 65536u);
    // Capital H: its height in rows is the font's cap height.
    int top = 16, bottom = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (font.raw[size_t(64 + y) * 256 + 8 * 16 + x] > 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(bottom - top + 1, 8);
    EXPECT_LE(bottom - top + 1, 11);
    // The longest panel line stays left of the minimap at x = 600.
    std::string line = "Cursor at:-1,-1. Current Player:31. Current Brush:Landing Sites";
    std::string help = "F1 - Change Height; F2 - Claim Land; F3 - Toggle Landing Sites";
    for (const std::string& text : {line, help}) {
        int width = 0;
        for (unsigned char c : text) width += font.advance[c];
        // The width is the sum of the advances. The 2 added pixels are the last strip's overhang,
        // and the total must stay at or below 600.
        EXPECT_LE(width + 2, 600) << text;
        EXPECT_GE(width, 250) << text;
    }
}

namespace {

// Lists files recursively as paths relative to root, skipping ".", ".." and ".stamp". A directory
// that cannot be opened yields an empty list. The final sort makes the order independent of
// readdir.
std::vector<std::string> ListFiles(const std::string& root, const std::string& sub = "") {
    std::vector<std::string> out;
    DIR* d = opendir((root + "/" + sub).c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name == ".stamp") continue;
        std::string rel = sub.empty() ? name : sub + "/" + name;
        if (e->d_type == DT_DIR) {
            for (const std::string& f : ListFiles(root, rel)) out.push_back(f);
        } else {
            out.push_back(rel);
        }
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Runs the generator twice into fresh mkdtemp directories, with the font as its second argument.
// Both runs and the build's artwork directory must list the same files and hold the same bytes for
// each. The directories are removed with an error_code, so a failed removal does not fail the
// test.
TEST(Generator, WritesTheSameBytesOnEveryRun) {
    char first[] = "/tmp/artgen-a-XXXXXX", second[] = "/tmp/artgen-b-XXXXXX";
    ASSERT_NE(mkdtemp(first), nullptr);
    ASSERT_NE(mkdtemp(second), nullptr);
    for (const char* dir : {first, second}) {
        std::string command = std::string("\"") + ARTGEN_PATH + "\" " + dir + " " + ARTGEN_FONT;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::vector<std::string> files = ListFiles(first);
    EXPECT_EQ(files, ListFiles(second));
    EXPECT_EQ(files, ListFiles(kDir));
    // 14 terrain tiles, then intro, GUI and posrect, then PColors.txt, then font.ini, font.raw and
    // font.dat.
    EXPECT_EQ(files.size(), 14u + 3u + 1u + 3u);  // tiles, pictures, colours, font
    for (const std::string& f : files) {
        std::vector<uint8_t> a = ReadBytes(std::string(first) + "/" + f);
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_EQ(a, ReadBytes(std::string(second) + "/" + f)) << f;
        EXPECT_EQ(a, ReadBytes(kDir + "/" + f)) << f << " differs from the build's artwork";
    }
    std::error_code ignored;
    std::filesystem::remove_all(first, ignored);
    std::filesystem::remove_all(second, ignored);
}
