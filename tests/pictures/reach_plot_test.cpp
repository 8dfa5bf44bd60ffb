// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pictures/reach_plot.h"
#include "tests/map_fixture.h"

namespace {

std::vector<std::string> Elements(const std::string& svg, const std::string& start) {
    std::vector<std::string> found;
    for (size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        found.push_back(svg.substr(at, svg.find('>', at) - at));
    }
    return found;
}

TEST(ReachPlot, ALinePerSiteThePoorestAndRichestThickAndTheReachMarked) {
    // 100 x 2 of land, hills at columns 60 .. 99 but every fourth: within 12
    // steps (24 columns) the site at 30 has only flat land, the one at 10
    // some hills round the seam and the one at 80 mostly hills.
    SizedMap map = MakeMap(100, 2, 3, [](int x, int) { return Cell(int16_t(x >= 60 && x % 4 != 0 ? 3 : 1), 0, false); });
    CellAt(map, 30, 0) = Cell(1, 1, true);
    CellAt(map, 10, 0) = Cell(1, 2, true);
    CellAt(map, 80, 0) = Cell(1, 3, true);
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

}  // namespace
