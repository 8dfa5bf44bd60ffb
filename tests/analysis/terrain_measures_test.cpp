// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "analysis/terrain_measures.h"
#include "tests/map_fixture.h"

namespace {

// 32 x 32: land left of a coast line. On a straight coast the line runs
// along a diamond's edge, one column per row; on a ragged one it steps back
// and forth every few rows, so that no run along an edge reaches 8 cells.
SizedMap Coast(bool straight) {
    return MakeMap(32, 32, 0, [straight](int x, int y) {
        const int edge = straight ? 8 + y : 12 + (y / 3 % 2) * 3;
        return Cell(int16_t(x < edge ? 1 : 0), 0, false);
    });
}

TEST(TerrainMeasures, StraightCoastsAlongTheDiamondEdgesOnly) {
    const SizedMap straight = Coast(true);
    const SizedMap ragged = Coast(false);
    // The diagonal coast: nearly every coast cell lies on a long run (the
    // seam, where the land starts again at column 0, is a coast too).
    EXPECT_GT(StraightCoastPercent(straight.grid, straight.map.cells), 40.0);
    EXPECT_LT(StraightCoastPercent(ragged.grid, ragged.map.cells), 5.0);
    const SizedMap allLand = MakeMap(8, 8, 0, [](int, int) { return Cell(1, 0, false); });
    EXPECT_EQ(StraightCoastPercent(allLand.grid, allLand.map.cells), 0.0);
}

TEST(TerrainMeasures, MidlineWetness) {
    // 32 x 4 of land, sites at columns 0 and 16: the cells midway (columns 8
    // and 24 and their neighbours) hold all the water.
    SizedMap map = MakeMap(32, 4, 2, [](int x, int) {
        const bool midway = (x >= 7 && x <= 9) || (x >= 23 && x <= 25);
        return Cell(int16_t(midway ? 0 : 1), 0, false);
    });
    const GridSize grid = map.grid;
    const std::vector<size_t> sites = {CellIndexAt(grid, 0, 0), CellIndexAt(grid, 16, 0)};
    const double wetter = MidlineWetterPoints(grid, map.map.cells, sites);
    EXPECT_GT(wetter, 50.0);
    for (Cell& cell : map.map.cells) cell.height = 1;
    EXPECT_EQ(MidlineWetterPoints(grid, map.map.cells, sites), 0.0);
    EXPECT_EQ(MidlineWetterPoints(grid, map.map.cells, {sites[0]}), 0.0);
}

TEST(TerrainMeasures, LayoutsCompareByTheirSortedDistances) {
    const GridSize grid{32, 32};
    const size_t a = CellIndexAt(grid, 0, 0), b = CellIndexAt(grid, 8, 0), c = CellIndexAt(grid, 0, 10);
    EXPECT_EQ(LayoutKey(grid, {a, b, c}), (std::vector<long>{4, 5, 9}));
    EXPECT_EQ(LayoutKey(grid, {c, a, b}), LayoutKey(grid, {a, b, c}));
    // Turned round the wrap, the same layout.
    const size_t a2 = CellIndexAt(grid, 20, 0), b2 = CellIndexAt(grid, 28, 0), c2 = CellIndexAt(grid, 20, 10);
    EXPECT_EQ(LayoutKey(grid, {a2, b2, c2}), LayoutKey(grid, {a, b, c}));
    EXPECT_TRUE(LayoutKey(grid, {a}).empty());
}

}  // namespace
