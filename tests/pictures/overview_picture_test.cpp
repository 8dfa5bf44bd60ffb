// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "artwork/colours.h"
#include "pictures/overview_picture.h"
#include "tests/file_fixture.h"
#include "tests/map_fixture.h"

namespace {

using Rgb = std::tuple<int, int, int>;

struct Picture {
    OverviewLayout layout;
    std::vector<uint8_t> pixels;
    Rgb At(int x, int y) const {
        const uint8_t* p = &pixels[(size_t(y) * size_t(layout.width) + size_t(x)) * 3];
        return Rgb{p[0], p[1], p[2]};
    }
};

// Player colours unlike any ground or water: player k is (255 - 5 k, 10 k,
// 200); player 5's is a blue that could pass for water.
constexpr int waterLikePlayer = 5;
struct Colours {
    int table[playerColourCount][3];
    Colours() {
        for (int k = 0; k < playerColourCount; ++k) {
            table[k][0] = 255 - 5 * k;
            table[k][1] = 10 * k;
            table[k][2] = 200;
        }
        table[waterLikePlayer][0] = 40;
        table[waterLikePlayer][1] = 80;
        table[waterLikePlayer][2] = 190;
    }
};

Picture Draw(const SizedMap& map, const OverviewMarks& marks) {
    const Colours colours;
    return Picture{OverviewLayoutOf(map.grid), DrawOverview(map, marks, colours.table)};
}

int Brightness(Rgb c) { return std::get<0>(c) + std::get<1>(c) + std::get<2>(c); }

TEST(OverviewPicture, BlockSizesKeepEveryMapAboutAScreenWide) {
    struct Case { int width, height, block, pictureWidth, pictureHeight; };
    const Case cases[] = {
        {256, 510, 4, 1024, 1022}, {128, 128, 8, 1024, 516}, {64, 64, 16, 1024, 520}, {100, 100, 10, 1000, 505},
        {4, 4, 32, 128, 80}, {2, 2, 32, 64, 48}, {65534, 2, 4, 262136, 6}, {2, 65534, 4, 8, 131070},
    };
    for (const Case& c : cases) {
        const OverviewLayout layout = OverviewLayoutOf(GridSize{uint16_t(c.width), uint16_t(c.height)});
        EXPECT_EQ(layout.blockSize, c.block) << c.width << "x" << c.height;
        EXPECT_EQ(layout.width, c.pictureWidth) << c.width << "x" << c.height;
        EXPECT_EQ(layout.height, c.pictureHeight) << c.width << "x" << c.height;
    }
}

TEST(OverviewPicture, BlocksShadedByHeightInStaggeredColumns) {
    // 18 x 2: cell x holds height x - 3 for columns 0 .. 8 (every level),
    // then 9 and -7, which look like 5 and -3 as in the editor.
    SizedMap map = MakeMap(18, 2, 1, [](int x, int) { return Cell(int16_t(x <= 8 ? x - 3 : x == 9 ? 9 : -7), 0, false); });
    const Picture picture = Draw(map, {});
    const int block = picture.layout.blockSize;
    ASSERT_EQ(block, 32);
    std::set<Rgb> shades;
    for (int x = 0; x < 18; ++x) {
        const int top = (x & 1) * block / 2;
        const Rgb middle = picture.At(x * block + block / 2, top + block / 2);
        // A whole block of one colour, its rows starting half a block lower in odd columns.
        EXPECT_EQ(picture.At(x * block, top), middle) << x;
        EXPECT_EQ(picture.At(x * block + block - 1, top + block - 1), middle) << x;
        if (x <= 8) shades.insert(middle);
    }
    EXPECT_EQ(shades.size(), 9u);
    EXPECT_EQ(picture.At(9 * block + 1, block / 2 + 1), picture.At(8 * block + 1, 1));  // 9 as 5
    EXPECT_EQ(picture.At(17 * block + 1, block / 2 + 1), picture.At(0 + 1, 1));      // -7 as -3
    // Deeper water darker, higher ground lighter from grass up.
    for (int x = 1; x <= 3; ++x) EXPECT_GT(Brightness(picture.At(x * block + 1, block / 2 + 1)), Brightness(picture.At((x - 1) * block + 1, 1)));
    EXPECT_GT(Brightness(picture.At(8 * block + 1, 1)), Brightness(picture.At(7 * block + 1, block / 2 + 1)));
    // Above the odd columns' first cells and below the even columns' last, no cell.
    EXPECT_EQ(picture.At(block + 1, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(picture.At(1, picture.layout.height - 1), (Rgb{0, 0, 0}));
}

TEST(OverviewPicture, TintsOutlinesAndSites) {
    // 8 x 8 of grass (height 2), block 32.
    SizedMap map = MakeMap(8, 8, 3, [](int, int) { return Cell(2, 0, false); });
    CellAt(map, 2, 2) = Cell(5, 0, false);   // snow: light
    CellAt(map, 4, 4) = Cell(-3, 0, false);  // deep water: dark
    CellAt(map, 2, 6) = Cell(2, 3, true);    // a site of player 3
    CellAt(map, 6, 6) = Cell(3, 0, false);   // forest in player 2's land
    OverviewMarks marks;
    marks.tint.assign(map.map.cells.size(), 0);
    // Player 2 tints columns 6 and 7; owner 258 has player 2's colour, as
    // the editor reads only its low 8 bits; 40 is past the colour table.
    for (int y = 0; y < 8; y += 2) marks.tint[CellIndexAt(map.grid, 6, y)] = 2;
    for (int y = 1; y < 8; y += 2) marks.tint[CellIndexAt(map.grid, 7, y)] = 2;
    marks.tint[CellIndexAt(map.grid, 0, 2)] = 258;
    marks.tint[CellIndexAt(map.grid, 0, 0)] = 40;
    marks.tint[CellIndexAt(map.grid, 3, 1)] = waterLikePlayer;
    marks.outlined = {CellIndexAt(map.grid, 2, 2), CellIndexAt(map.grid, 4, 4)};
    marks.sites = {CellIndexAt(map.grid, 2, 6), CellIndexAt(map.grid, 0, 4)};
    const Picture plain = Draw(map, {});
    const Picture marked = Draw(map, marks);
    const int b = 32;
    const auto middle = [&](const Picture& p, int x, int y) { return p.At(x * b + b / 2, y * b / 2 + b / 2); };

    // Tints: towards the owner's colour (red 245 here), the same for 2 and 258.
    const Rgb grass = middle(plain, 6, 2);
    const Rgb tinted = middle(marked, 6, 2);
    EXPECT_NE(tinted, grass);
    EXPECT_GT(std::get<0>(tinted), std::get<0>(grass));
    // Hills in a territory darker than its flat land, so that the two can be told apart.
    EXPECT_LT(Brightness(middle(marked, 6, 6)), Brightness(tinted) * 3 / 4);
    EXPECT_EQ(middle(marked, 7, 3), tinted);
    EXPECT_EQ(middle(marked, 0, 2), tinted);
    const Rgb stranger = middle(marked, 0, 0);
    EXPECT_TRUE(std::get<0>(stranger) > std::get<0>(grass) && std::get<2>(stranger) > std::get<2>(grass))
        << "owner 40 is tinted grey";
    EXPECT_EQ(middle(marked, 4, 2), grass) << "no tint";
    // The tinted area is drawn round in a dark shade where it meets other
    // cells; inside it (column 6 meets column 7, both player 2) it is not.
    EXPECT_LT(Brightness(marked.At(6 * b, 2 * b / 2 + 2)), Brightness(tinted) / 2) << "left edge";
    EXPECT_EQ(marked.At(6 * b + b - 1, 2 * b / 2 + 2), tinted) << "right edge, next to the same owner";
    // A colour that could pass for water is drawn round in white, more than a line thick.
    for (int inset : {0, 1}) EXPECT_EQ(marked.At(3 * b + inset, 1 * b / 2 + b / 2), (Rgb{255, 255, 255})) << inset;

    // Outlines: dark on the light block, light on the dark one; insides kept.
    EXPECT_EQ(marked.At(2 * b, 2 * b / 2 + b / 2), (Rgb{0, 0, 0}));
    EXPECT_EQ(marked.At(4 * b, 4 * b / 2 + b / 2), (Rgb{255, 255, 255}));
    EXPECT_EQ(middle(marked, 2, 2), middle(plain, 2, 2));

    // Sites: larger than a block, a black frame round white round the owner's colour.
    const int cx = 2 * b + b / 2, cy = 6 * b / 2 + b / 2;
    const Colours colours;
    EXPECT_EQ(marked.At(cx, cy), (Rgb{colours.table[3][0], colours.table[3][1], colours.table[3][2]}));
    const int half = std::max(b + 8, 12) / 2;
    EXPECT_EQ(marked.At(cx - half, cy), (Rgb{0, 0, 0}));
    EXPECT_EQ(marked.At(cx - half + 1, cy), (Rgb{255, 255, 255}));
    EXPECT_LT(cx - half, 2 * b) << "wider than its block";
    // An unowned site at column 0: white in the middle, and the marker
    // wraps round to the picture's right edge as the map does.
    EXPECT_EQ(marked.At(b / 2, 4 * b / 2 + b / 2), (Rgb{255, 255, 255}));
    EXPECT_EQ(marked.At(marked.layout.width - 1, 4 * b / 2 + b / 2), (Rgb{255, 255, 255}));
    EXPECT_EQ(plain.At(plain.layout.width - 1, 4 * b / 2 + b / 2), middle(plain, 7, 5));
}

using OverviewFileTest = FileTest;

TEST_F(OverviewFileTest, TheFileHoldsTheDrawnPixels) {
    SizedMap map = MakeMap(12, 10, 2, [](int x, int y) { return Cell(int16_t((x + y) % 9 - 3), int16_t(x % 3), x == y); });
    OverviewMarks marks;
    marks.tint.assign(map.map.cells.size(), 0);
    for (size_t c = 0; c < map.map.cells.size(); c += 3) marks.tint[c] = 1;
    marks.sites = {0, 13};
    marks.outlined = {5, 6, 7};
    const Colours colours;
    const std::string name = dir + "/overview.png";
    std::string error;
    ASSERT_TRUE(WriteOverviewPicture(map, marks, colours.table, name.c_str(), error)) << error;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, name.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
    const OverviewLayout layout = OverviewLayoutOf(map.grid);
    EXPECT_EQ(int(image.width), layout.width);
    EXPECT_EQ(int(image.height), layout.height);
    EXPECT_EQ(read, DrawOverview(map, marks, colours.table));

    EXPECT_FALSE(WriteOverviewPicture(map, marks, colours.table, (dir + "/missing/o.png").c_str(), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

TEST_F(OverviewFileTest, PlayerColoursComeFromTheArtworkFolder) {
    int colours[playerColourCount][3];
    std::string error;
    ASSERT_TRUE(ReadOverviewColours(MAPEDITOR_ASSET_DIR, colours, error)) << error;
    int fromEditor[playerColourCount][3] = {};
    ReadPlayerColours(MAPEDITOR_ASSET_DIR, fromEditor);
    for (int k = 0; k < playerColourCount; ++k) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(colours[k][c], fromEditor[k][c]);
    }
    // A folder without the table, and a table one number short.
    EXPECT_FALSE(ReadOverviewColours(dir.c_str(), colours, error));
    EXPECT_NE(error.find(dir + "/PColors.txt"), std::string::npos) << error;
    std::string shortTable;
    for (int n = 0; n < playerColourCount * 3 - 1; ++n) shortTable += "7 ";
    FILE* file = std::fopen((dir + "/PColors.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(shortTable.c_str(), file);
    std::fclose(file);
    EXPECT_FALSE(ReadOverviewColours(dir.c_str(), colours, error));
    // -1 is a colour as good as any (its low byte, 255, counts), not a gap.
    file = std::fopen((dir + "/PColors.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs((shortTable + "-1").c_str(), file);
    std::fclose(file);
    ASSERT_TRUE(ReadOverviewColours(dir.c_str(), colours, error)) << error;
    EXPECT_EQ(colours[playerColourCount - 1][2], -1);
    EXPECT_EQ(OwnerColour(playerColourCount - 1, colours).b, 255);
}

}  // namespace
