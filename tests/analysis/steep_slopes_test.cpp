// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>

#include "analysis/steep_slopes.h"
#include "map/brushes.h"
#include "tests/map_fixture.h"

namespace {

using Position = std::pair<int, int>;

// The neighbours a spike at (x, y) is reported with, each as seen from the spike.
std::set<Position> SpikeNeighbours(SizedMap map, int x, int y) {
    // The map arrives as a copy, so each call spikes its own flat map to height 3. Every steep
    // pair must therefore include the spike, paired with a cell at 0.
    CellAt(map, x, y).height = 3;
    std::set<Position> found;
    // The returned count must equal the number of callbacks, which is the number of distinct
    // neighbours found.
    const long count = ForEachSteepSlope(map, [&](const SteepSlope& s) {
        const bool spikeFirst = s.x == x && s.y == y;
        EXPECT_TRUE(spikeFirst || (s.otherX == x && s.otherY == y));
        // Pairs come with the lower cell index first, so the spike can be on either side.
        EXPECT_LT(s.cell, s.otherCell);
        EXPECT_EQ(spikeFirst ? s.height : s.otherHeight, 3);
        EXPECT_EQ(spikeFirst ? s.otherHeight : s.height, 0);
        // A neighbour inserted twice means a pair was reported twice.
        const bool fresh = found.insert(spikeFirst ? Position{s.otherX, s.otherY} : Position{s.x, s.y}).second;
        EXPECT_TRUE(fresh) << "a pair reported twice";
    });
    EXPECT_EQ(count, long(found.size()));
    return found;
}

TEST(SteepSlopes, EachNeighbourPairOnceWithWrapCutAndTinyWidths) {
    struct Case {
        const char* name;
        int width, height, x, y;
        std::set<Position> neighbours;
    };
    // The inside case shows the eight neighbours: two rows up and down, two columns left and
    // right, and the four diagonals one column and one row off. Rows are cut at the edges while
    // columns wrap, so corners keep 5 neighbours. On 4 columns, two left and two right are the
    // same cell (7 neighbours); on 2 columns, both sideways steps land on the cell itself.
    const Case cases[] = {
        {"inside", 8, 8, 4, 2, {{4, 0}, {5, 1}, {6, 2}, {5, 3}, {4, 4}, {3, 3}, {2, 2}, {3, 1}}},
        {"top-left corner wraps left, cut above", 8, 6, 0, 0, {{2, 0}, {1, 1}, {0, 2}, {7, 1}, {6, 0}}},
        {"bottom row at the right edge", 8, 6, 7, 5, {{7, 3}, {0, 4}, {1, 5}, {5, 5}, {6, 4}}},
        {"four columns: left and right two steps are one cell", 4, 6, 0, 2,
         {{0, 0}, {1, 1}, {2, 2}, {1, 3}, {0, 4}, {3, 3}, {3, 1}}},
        {"two columns: sideways steps reach itself", 2, 4, 0, 0, {{1, 1}, {0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpikeNeighbours(FlatMap(c.width, c.height), c.x, c.y), c.neighbours);
    }
}

TEST(SteepSlopes, OneLevelIsNoFaultAndAnyLargerStepIs) {
    SizedMap map = FlatMap(8, 6);
    CellAt(map, 2, 2).height = 1;
    CellAt(map, 4, 4).height = -1;
    // Differences of exactly one level are not reported.
    EXPECT_EQ(ForEachSteepSlope(map, [](const SteepSlope&) {}), 0);
    // The cell at height 3 differs by 2 from the cell at 1, by 4 from the cell at -1 and by 3 from
    // six flat cells, giving the 8 pairs counted below.
    CellAt(map, 4, 2).height = 3;  // next to both of them and to six flat cells
    std::string seen;
    EXPECT_EQ(ForEachSteepSlope(map, [&](const SteepSlope& s) {
                  seen += std::to_string(s.x) + "," + std::to_string(s.y) + "=" + std::to_string(s.height) + " " +
                          std::to_string(s.otherX) + "," + std::to_string(s.otherY) + "=" +
                          std::to_string(s.otherHeight) + ";";
              }),
              8);
    // Each pair is written lower index first, so (2,2) comes before (4,2) and (4,2) before (4,4).
    EXPECT_NE(seen.find("2,2=1 4,2=3;"), std::string::npos) << seen;
    EXPECT_NE(seen.find("4,2=3 4,4=-1;"), std::string::npos) << seen;
}

// The editor's smoothing leaves no step the checker calls steep, and the
// random maps it starts from have plenty: both sides use the same neighbours.
TEST(SteepSlopes, NoneLeftAfterTheEditorsSmoothing) {
    std::mt19937 random(11);
    // The sizes include maps only 2 columns wide and only 2 rows high.
    const int sizes[][2] = {{2, 8}, {4, 6}, {6, 10}, {64, 64}, {250, 2}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        SizedMap parsed = MakeMap(size[0], size[1], 2, [&](int, int) {
            return Cell(int16_t(int(random() % 9) - 3), 0, false);
        });
        // The random heights from -3 to 5 must first show steep pairs, so the zero after smoothing
        // proves the smoothing removed them.
        EXPECT_GT(ForEachSteepSlope(parsed, [](const SteepSlope&) {}), 0);
        RaiseSlopes(parsed.map, parsed.grid);
        EXPECT_EQ(ForEachSteepSlope(parsed, [](const SteepSlope&) {}), 0);
    }
}

}  // namespace
