// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pictures/plot_font.h"
#include "pictures/png_read.h"
#include "pictures/reach_plot.h"
#include "pictures/reach_plot_png.h"
#include "tests/file_fixture.h"
#include "tests/map_fixture.h"

namespace {

std::vector<std::string> Elements(const std::string& svg, const std::string& start) {
    std::vector<std::string> found;
    for (size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        found.push_back(svg.substr(at, svg.find('>', at) - at));
    }
    return found;
}

// 100 x 2 of land, hills at columns 60 .. 99 but every fourth: within 12
// steps (24 columns) the site at 30 has only flat land, the one at 10
// some hills round the seam and the one at 80 mostly hills.
SizedMap ThreeSites() {
    SizedMap map = MakeMap(100, 2, 3, [](int x, int) { return Cell(int16_t(x >= 60 && x % 4 != 0 ? 3 : 1), 0, false); });
    CellAt(map, 30, 0) = Cell(1, 1, true);
    CellAt(map, 10, 0) = Cell(1, 2, true);
    CellAt(map, 80, 0) = Cell(1, 3, true);
    return map;
}

TEST(ReachPlot, ALinePerSiteThePoorestAndRichestThickAndTheReachMarked) {
    const SizedMap map = ThreeSites();
    const Fairness fairness = MeasureFairness(map, defaultFairnessRadius);
    const Reach reach = MeasureReach(map, fairness);
    ASSERT_EQ(reach.reach, 12);
    const std::vector<long>& atReach = reach.flatLand.back();
    ASSERT_EQ(atReach, (std::vector<long>{38, 49, 19}));

    const std::string svg = ReachPlotSvg(map.grid, fairness, reach, "a<b&.map");
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_NE(svg.find("a&lt;b&amp;.map"), std::string::npos);
    EXPECT_EQ(svg.find("a<b"), std::string::npos);
    const std::vector<std::string> lines = Elements(svg, "<polyline");
    ASSERT_EQ(lines.size(), 3u);
    // The thick ones come last, the richest under the poorest, one point per radius 3 .. 12.
    EXPECT_EQ(lines[0].find("stroke-width=\"4"), std::string::npos);
    EXPECT_NE(lines[1].find("stroke-width=\"4.0\""), std::string::npos);
    EXPECT_NE(lines[2].find("stroke-width=\"4.0\""), std::string::npos);
    for (const std::string& line : lines) {
        const std::string points = line.substr(line.find("points=\""));
        EXPECT_EQ(std::count(points.begin(), points.end(), ','), 10) << line;
    }
    EXPECT_NE(svg.find("poorest at the reach"), std::string::npos);
    EXPECT_NE(svg.find("80,0 (player 3), 19"), std::string::npos);
    EXPECT_NE(svg.find("30,0 (player 1), 49"), std::string::npos);
    EXPECT_NE(svg.find(">reach 12<"), std::string::npos);

    std::string error;
    EXPECT_FALSE(WriteReachPlot("/nonexistent/plot.svg", map.grid, fairness, reach, "x", error));
    EXPECT_EQ(error.rfind("/nonexistent/plot.svg: ", 0), 0u) << error;
}

size_t CountPixels(const RgbCanvas& canvas, CanvasColour colour) {
    size_t count = 0;
    for (size_t p = 0; p < canvas.pixels.size(); p += 3) {
        count += canvas.pixels[p] == colour.r && canvas.pixels[p + 1] == colour.g && canvas.pixels[p + 2] == colour.b;
    }
    return count;
}

CanvasColour PixelAt(const RgbCanvas& canvas, int x, int y) {
    const uint8_t* p = &canvas.pixels[(size_t(y) * size_t(canvas.width) + size_t(x)) * 3];
    return CanvasColour{p[0], p[1], p[2]};
}

bool operator==(CanvasColour a, CanvasColour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class ReachPlotPng : public FileTest {};

TEST_F(ReachPlotPng, ShowsTheSameLinesAndReadsBack) {
    const SizedMap map = ThreeSites();
    const Fairness fairness = MeasureFairness(map, defaultFairnessRadius);
    const Reach reach = MeasureReach(map, fairness);
    const RgbCanvas canvas = DrawReachPlot(fairness, reach, "three.map");
    ASSERT_EQ(canvas.width, plotPngWidth);
    ASSERT_EQ(canvas.height, plotPngHeight);
    // The lines end at the reach (the right edge of the plot, x 940) at
    // their flat land on an axis up to 50: the poorest (19) red on top, the
    // richest (49) blue, the third site (38) in a colour of its own.
    const CanvasColour poorest{0xc0, 0x39, 0x2b}, richest{0x1f, 0x5f, 0xbf};
    EXPECT_TRUE(PixelAt(canvas, 940, 720 - 620 * 19 / 50) == poorest);
    EXPECT_TRUE(PixelAt(canvas, 940, 720 - 620 * 49 / 50) == richest);
    int third[3];
    ReachPlotSiteColour(0, third);  // the site at 10,0: first in cell order
    EXPECT_TRUE(PixelAt(canvas, 940, 720 - 620 * 38 / 50) == (CanvasColour{uint8_t(third[0]), uint8_t(third[1]), uint8_t(third[2])}));
    EXPECT_GT(CountPixels(canvas, poorest), 1000u);
    EXPECT_GT(CountPixels(canvas, richest), 1000u);
    // The reach's dashes: black and white in turn down the plot's right edge.
    size_t black = 0;
    for (int y = 300; y < 400; ++y) black += PixelAt(canvas, 940, y) == (CanvasColour{0, 0, 0});
    EXPECT_GT(black, 50u);
    EXPECT_LT(black, 95u);

    const std::string name = Path("plot.png");
    std::string error;
    ASSERT_TRUE(WriteReachPlot(name.c_str(), map.grid, fairness, reach, "three.map", error)) << error;
    RgbPicture read;
    ASSERT_TRUE(ReadRgbPng(name.c_str(), [](uint32_t, uint32_t, std::string&) { return true; }, read, error)) << error;
    EXPECT_EQ(read.width, uint32_t(plotPngWidth));
    EXPECT_EQ(read.pixels, canvas.pixels);
    EXPECT_FALSE(WriteReachPlot("/nonexistent/plot.png", map.grid, fairness, reach, "x", error));
    EXPECT_EQ(error.rfind("/nonexistent/plot.png: ", 0), 0u) << error;
}

// Every character of the plot's own words has a glyph, and no two glyphs are
// the same picture (a glyph copied and not redrawn).
TEST(PlotFont, GlyphsForTheLabelsEachDrawnApart) {
    for (char c : std::string("Flat land within R steps over land: radius R (steps) flat cells poorest richest at "
                              "the reach, player 0123456789 no owner; other sites, thin / = . _ - ABCDEFGHIJKLMNOPQ"
                              "RSTUVWXYZ abcdefghijklmnopqrstuvwxyz")) {
        EXPECT_TRUE(HasGlyph(c)) << "'" << c << "'";
    }
    EXPECT_FALSE(HasGlyph('~'));
    std::vector<std::string> seen;
    for (int c = 33; c < 127; ++c) {
        if (!HasGlyph(char(c))) continue;
        std::string bits;
        for (int row = 0; row < glyphHeight + glyphDescent; ++row) {
            for (int column = 0; column < glyphWidth; ++column) bits += GlyphPixel(char(c), column, row) ? '#' : '.';
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), bits), 0) << "'" << char(c) << "' repeats a glyph";
        seen.push_back(bits);
    }
    // The tails of g, p, q and y reach below the line the other letters stand on.
    for (char c : std::string("gpqy,;")) {
        bool reaches = false;
        for (int column = 0; column < glyphWidth; ++column) reaches = reaches || GlyphPixel(c, column, glyphHeight + 1);
        EXPECT_TRUE(reaches) << c;
    }
    for (char c : std::string("abcdefhiklmnorstuvwxz.:")) {
        for (int column = 0; column < glyphWidth; ++column) EXPECT_FALSE(GlyphPixel(c, column, glyphHeight)) << c;
    }
    // Upward text runs from its bottom left corner up: "l" at scale 1 sets
    // pixels only in the 7 columns right of x and the 5 rows above y.
    RgbCanvas canvas = MakeCanvas(20, 20, CanvasColour{255, 255, 255});
    DrawText(canvas, 5, 15, "l", 1, CanvasColour{0, 0, 0}, true);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            if (PixelAt(canvas, x, y) == (CanvasColour{0, 0, 0})) {
                EXPECT_TRUE(x >= 5 && x < 5 + glyphHeight && y >= 15 - glyphWidth && y < 15) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(CountPixels(canvas, CanvasColour{0, 0, 0}), 10u);  // the glyph of 'l' has 10 pixels
}

}  // namespace
