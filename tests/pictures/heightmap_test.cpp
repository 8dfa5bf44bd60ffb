// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "analysis/heightmap.h"
#include "analysis/steep_slopes.h"
#include "map/brushes.h"
#include "pictures/heightmap_file.h"
#include "tests/file_fixture.h"
#include "tests/map_fixture.h"
#include "tests/pictures/png_fixture.h"

namespace {

class HeightmapTest : public FileTest {};

// round((h + 3) * 255 / 8) for the nine levels.
const int levelGreys[9] = {0, 32, 64, 96, 128, 159, 191, 223, 255};

TEST(HeightmapMapping, LevelsToGreysAndBack) {
    for (int h = lowestHeight; h <= highestHeight; ++h) {
        EXPECT_EQ(GreyOfHeight(h), levelGreys[h + 3]) << h;
        EXPECT_EQ(HeightOfGrey(uint16_t(levelGreys[h + 3] * 257)), h) << h;
    }
    for (int h : {-4, -32768}) EXPECT_EQ(GreyOfHeight(h), 0) << h;
    for (int h : {6, 32767}) EXPECT_EQ(GreyOfHeight(h), 255) << h;
    // Every 16-bit grey lies within half a level of the level it reads as.
    for (long grey = 0; grey <= 65535; ++grey) {
        const double steps = grey * 8.0 / 65535.0;
        const int h = HeightOfGrey(uint16_t(grey));
        ASSERT_LE(std::fabs(steps - (h - lowestHeight)), 0.5) << grey;
    }
    // The 8-bit greys where one level gives way to the next.
    EXPECT_EQ(HeightOfGrey(15 * 257), -3);
    EXPECT_EQ(HeightOfGrey(16 * 257), -2);
    EXPECT_EQ(HeightOfGrey(239 * 257), 4);
    EXPECT_EQ(HeightOfGrey(240 * 257), 5);
}

// A map that `check` passes: waves that run round the seam without a break,
// pushed past both ends of the levels, then smoothed as the editor does.
SizedMap WavyMap(std::mt19937& random, int width, int height) {
    std::uniform_real_distribution<double> unit(0, 1);
    const double waves = 1 + double(random() % 3), phase = unit(random) * 6.3, tilt = unit(random) * 6.3;
    const int players = int(random() % 33);
    SizedMap parsed = MakeMap(width, height, players, [&](int x, int y) {
        const double wave = std::sin(6.2832 * waves * x / width + phase) * std::cos(3.1416 * y / height + tilt);
        return Cell(int16_t(std::lround(std::clamp(1 + 5.5 * wave, -3.0, 5.0))), int16_t(x % 3), x % 5 == 0);
    });
    RaiseSlopes(parsed.map, parsed.grid);
    return parsed;
}

TEST_F(HeightmapTest, ExportThenImportGivesBackEveryMapCheckPasses) {
    std::mt19937 random(1616);
    const std::vector<std::pair<int, int>> fixedSizes = {{2, 2}, {2, 40}, {4, 6}, {256, 2}, {256, 510}};
    std::set<int> levels;
    int seamSteps = 0;
    const std::string picture = Path("heights.png");
    for (int round = 0; round < 60; ++round) {
        const bool fixed = size_t(round) < fixedSizes.size();
        const int width = fixed ? fixedSizes[size_t(round)].first : 2 * (1 + int(random() % 48));
        const int height = fixed ? fixedSizes[size_t(round)].second : 2 * (1 + int(random() % 40));
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const SizedMap map = WavyMap(random, width, height);
        ASSERT_EQ(ForEachSteepSlope(map, [](const SteepSlope&) {}), 0);
        for (size_t i = 0; i < map.map.cells.size(); ++i) {
            levels.insert(map.map.cells[i].height);
            // Column 0 against the last column of its row pair.
            if (i % size_t(width) == 0 && map.map.cells[i].height != map.map.cells[i + size_t(width) - 1].height) ++seamSteps;
        }

        long clamped = -1;
        std::string error;
        ASSERT_TRUE(WriteHeightmap(map, picture.c_str(), clamped, error)) << error;
        EXPECT_EQ(clamped, 0);
        SizedMap imported;
        long relevelled = 0;
        ASSERT_TRUE(ImportHeightmap(picture.c_str(), map.map.playerCount, imported, relevelled, error)) << error;
        ASSERT_EQ(imported.grid.width, width);
        ASSERT_EQ(imported.grid.height, height);
        EXPECT_EQ(imported.map.playerCount, map.map.playerCount);
        EXPECT_EQ(relevelled, 0);
        ASSERT_EQ(imported.map.cells.size(), map.map.cells.size());
        for (size_t i = 0; i < map.map.cells.size(); ++i) {
            ASSERT_EQ(imported.map.cells[i].height, map.map.cells[i].height) << "cell " << i;
            ASSERT_EQ(imported.map.cells[i].owner, 0) << "cell " << i;
            ASSERT_FALSE(imported.map.cells[i].landingSite) << "cell " << i;
        }
    }
    // The maps above were worth the trouble: every level, and steps at the seam.
    EXPECT_EQ(levels, (std::set<int>{-3, -2, -1, 0, 1, 2, 3, 4, 5}));
    EXPECT_GT(seamSteps, 0);
}

// Decodes a picture with libpng's own simplified reader.
std::vector<uint8_t> ReadGreyBytes(const std::string& path, png_image& image) {
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return pixels;
}

TEST_F(HeightmapTest, ExportIsAnEightBitGreyPixelPerCellWithHeightsClamped) {
    // Six columns, four rows: cells 0..5 in the first row pair, 6..11 in the second.
    const int heights[12] = {-3, -2, -1, 0, 1, 2, 3, 4, 5, 7, -5, 0};
    SizedMap map = MakeMap(6, 4, 2, [](int, int) { return Cell(); });
    for (size_t i = 0; i < 12; ++i) map.map.cells[i].height = int16_t(heights[i]);
    long clamped = 0;
    std::string error;
    const std::string path = Path("out.png");
    ASSERT_TRUE(WriteHeightmap(map, path.c_str(), clamped, error)) << error;
    EXPECT_EQ(clamped, 2);

    const std::string bytes = Read(path);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(int(bytes[24]), 8) << "bit depth";
    EXPECT_EQ(int(bytes[25]), PNG_COLOR_TYPE_GRAY) << "colour type";
    png_image image;
    const std::vector<uint8_t> pixels = ReadGreyBytes(path, image);
    ASSERT_EQ(image.width, 6u);
    ASSERT_EQ(image.height, 2u);
    const int expected[12] = {0, 32, 64, 96, 128, 159, 191, 223, 255, 255, 0, 96};
    ASSERT_EQ(pixels.size(), 12u);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(pixels[i], expected[i]) << "cell " << i;
}

std::string WriteGreyPicture(const std::string& path, int width, int height, const std::vector<uint32_t>& greys) {
    TestPng picture;
    picture.width = width;
    picture.height = height;
    picture.samples = greys;
    return WriteTestPng(path.c_str(), picture) ? path : "";
}

TEST_F(HeightmapTest, AnyEightBitPictureImportsToAMapCheckPasses) {
    std::mt19937 random(61);
    for (int round = 0; round < 40; ++round) {
        const int width = round == 0 ? 2 : 2 * (1 + int(random() % 40));
        const int height = 1 + int(random() % 30);
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        std::vector<uint32_t> greys(size_t(width) * size_t(height));
        for (uint32_t& grey : greys) grey = random() % 256;
        const std::string path = WriteGreyPicture(Path("noise.png"), width, height, greys);
        ASSERT_FALSE(path.empty());

        SizedMap imported;
        long relevelled = 0;
        std::string error;
        ASSERT_TRUE(ImportHeightmap(path.c_str(), 4, imported, relevelled, error)) << error;
        const SizedMap& map = imported;
        ASSERT_EQ(map.grid.width, width);
        ASSERT_EQ(map.grid.height, 2 * height);
        EXPECT_EQ(ForEachSteepSlope(map, [](const SteepSlope&) {}), 0);
        // Smoothing only lifts, and the count is of the cells it lifted.
        long lifted = 0;
        for (size_t i = 0; i < greys.size(); ++i) {
            const int nearest = HeightOfGrey(uint16_t(greys[i] * 257));
            ASSERT_GE(map.map.cells[i].height, nearest) << "cell " << i;
            lifted += map.map.cells[i].height != nearest;
        }
        EXPECT_EQ(relevelled, lifted);
    }
}

TEST_F(HeightmapTest, ReLevellingReachesAcrossTheSeam) {
    // One row pair of eight columns, all black but the last cell, 7,1. Its
    // neighbours 0,0 and 1,1 lie across the seam.
    std::vector<uint32_t> greys(8, 0);
    greys[7] = 255;
    const std::string path = WriteGreyPicture(Path("seam.png"), 8, 1, greys);
    SizedMap imported;
    long relevelled = 0;
    std::string error;
    ASSERT_TRUE(ImportHeightmap(path.c_str(), 0, imported, relevelled, error)) << error;
    std::vector<int> heights;
    for (const Cell& cell : imported.map.cells) heights.push_back(cell.height);
    EXPECT_EQ(heights, (std::vector<int>{4, 4, 3, 3, 3, 4, 4, 5}));
    EXPECT_EQ(relevelled, 7);
}

TEST_F(HeightmapTest, PicturesNoMapCanHoldAreRefused) {
    const struct {
        int width, height;
        const char* error;  // empty: taken, as a width x 2 * height map
    } cases[] = {
        {3, 2, "the picture is 3 pixels wide: a map needs an even width"},
        {1, 1, "the picture is 1 pixel wide: a map needs an even width"},
        {256, 256, "the picture has 65536 pixels: a map holds at most 65535 cells"},
        {65536, 1, "the picture has 65536 pixels: a map holds at most 65535 cells"},
        {65534, 1, ""},
        {2, 32767, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::vector<uint32_t> greys(size_t(c.width) * size_t(c.height), 128);
        const std::string path = WriteGreyPicture(Path("size.png"), c.width, c.height, greys);
        ASSERT_FALSE(path.empty());
        SizedMap imported;
        long relevelled = 0;
        std::string error;
        const bool taken = ImportHeightmap(path.c_str(), 0, imported, relevelled, error);
        EXPECT_EQ(taken, *c.error == '\0');
        if (taken) {
            EXPECT_EQ(imported.grid.width, c.width);
            EXPECT_EQ(imported.grid.height, 2 * c.height);
            EXPECT_EQ(imported.map.cells.size(), greys.size());
        } else {
            EXPECT_EQ(error, c.error);
        }
    }
}

// --onto: a heightmap exported, one cell painted up (or down) a few levels,
// laid back onto its map: owners, sites and players stay; the painted cell
// keeps its level and the ground round it gives way as under the brush;
// a height outside the nine levels is clamped only by the painted cell's reach.
TEST_F(HeightmapTest, OntoKeepsTheMapAndLevelsAsTheBrush) {
    std::mt19937 random(2424);
    struct Case {
        int x, y, presses;
    };
    for (const Case c : {Case{0, 0, 3}, Case{15, 1, 4}, Case{15, 11, -3}, Case{6, 4, 8}, Case{2, 2, 0}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " by " + std::to_string(c.presses));
        SizedMap base = WavyMap(random, 16, 12);
        base.map.playerCount = 3;
        CellAt(base, 8, 8).height = 9;  // out of range
        const std::string picture = Path("heights.png");
        long clamped = 0;
        std::string error;
        ASSERT_TRUE(WriteHeightmap(base, picture.c_str(), clamped, error)) << error;
        Map brushed = base.map;
        for (int i = 0; i < std::abs(c.presses); ++i)
            BrushCell(brushed, base.grid, CellPos{int16_t(c.x), int16_t(c.y)}, BrushAltitude, 0, c.presses > 0);
        std::vector<uint32_t> greys;
        for (const Cell& cell : base.map.cells) greys.push_back(GreyOfHeight(cell.height));
        const size_t painted = CellIndexAt(base.grid, c.x, c.y);
        greys[painted] = GreyOfHeight(brushed.cells[painted].height);
        ASSERT_FALSE(WriteGreyPicture(picture, 16, 6, greys).empty());

        SizedMap imported;
        long relevelled = 0;
        ASSERT_TRUE(ImportHeightmapOnto(picture.c_str(), base, imported, relevelled, error)) << error;
        EXPECT_EQ(imported.map.playerCount, 3);
        long moved = 0;
        for (size_t i = 0; i < base.map.cells.size(); ++i) {
            const Cell& cell = imported.map.cells[i];
            EXPECT_EQ(cell.owner, base.map.cells[i].owner) << i;
            EXPECT_EQ(cell.landingSite, base.map.cells[i].landingSite) << i;
            // The brush's smoothing never reaches a 9; pinning holds it within reach of the painted cell.
            const long reach = StepDistance(base.grid, painted, i) + brushed.cells[painted].height;
            const int16_t expected = i != CellIndexAt(base.grid, 8, 8) ? brushed.cells[i].height
                                     : c.presses == 0                      ? int16_t(9)
                                                                           : int16_t(std::min(9L, reach));
            EXPECT_EQ(cell.height, expected) << i;
            if (i != painted && cell.height != base.map.cells[i].height) ++moved;
        }
        EXPECT_EQ(relevelled, moved);
    }
}

TEST_F(HeightmapTest, OntoRefusesAnotherSizeAndCellsThatCannotBothStand) {
    const SizedMap base = MakeMap(8, 4, 2, [](int, int) { return Cell(); });
    std::string error;
    SizedMap imported;
    long relevelled = 0;
    const std::string wide = WriteGreyPicture(Path("wide.png"), 10, 2, std::vector<uint32_t>(20, 96));
    EXPECT_FALSE(ImportHeightmapOnto(wide.c_str(), base, imported, relevelled, error));
    EXPECT_EQ(error, "the picture makes a map of 10 x 4 cells, the base map is 8 x 4");
    // 0,0 painted white (5) and its neighbour 1,1 black (-3).
    std::vector<uint32_t> greys(16, 96);
    greys[0] = 255;
    greys[1] = 0;
    const std::string steep = WriteGreyPicture(Path("steep.png"), 8, 2, greys);
    EXPECT_FALSE(ImportHeightmapOnto(steep.c_str(), base, imported, relevelled, error));
    EXPECT_EQ(error, "the changed cells 0,0 (cell 0, height 5) and 1,1 (cell 1, height -3) are 1 step apart, "
                     "too close for heights 8 levels apart");
}

}  // namespace
