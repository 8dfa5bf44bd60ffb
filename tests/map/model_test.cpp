// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "map/map_model.h"

namespace {

// Returns false at the first cell with a non-zero height or owner or a set landing site, and true
// for a map with no cells at all.
bool AllZero(const Map& map) {
    for (const Cell& c : map.cells) {
        if (c.height != 0 || c.owner != 0 || c.landingSite) return false;
    }
    return true;
}

// InitMap sets the size in the globals mapWidth and mapHeight, not in the Map. The cell count is
// the width times half the height: 64 * 64 / 2 = 2048.
TEST(MapModel, DefaultMapIsClearedAndSized) {
    Map map;
    InitMap(map, 64, 64, 32);
    EXPECT_EQ(mapWidth, 64);
    EXPECT_EQ(mapHeight, 64);
    EXPECT_EQ(map.playerCount, 32);
    EXPECT_EQ(map.landingSiteCount, 0);
    EXPECT_EQ(map.cells.size(), 2048u);
    EXPECT_TRUE(AllZero(map));
}

// Every position here has x and y of the same parity, and the cases fit index = (y / 2) * width +
// x. For example, (1,3) on a 64-wide map gives 1 * 64 + 1 = 65.
TEST(MapModel, CellIndexOfExamples) {
    struct Case { int w, h; CellPos p; uint16_t index; };
    const Case cases[] = {
        {4, 2, {0, 0}, 0},   {4, 2, {1, 1}, 1},   {4, 2, {2, 0}, 2},   {4, 2, {3, 1}, 3},
        {64, 64, {63, 1}, 63}, {64, 64, {0, 2}, 64}, {64, 64, {1, 3}, 65},
    };
    Map map;
    for (const Case& c : cases) {
        // IsValidPos and CellIndex take only the position, so each case first sets the size they
        // rely on through InitMap.
        InitMap(map, c.w, c.h, 2);
        EXPECT_TRUE(IsValidPos(c.p)) << c.p.x << "," << c.p.y;
        EXPECT_EQ(CellIndex(c.p), c.index) << c.p.x << "," << c.p.y;
    }
}

// The reverse rule (x = i mod w, y = 2 (i div w) + x mod 2) must name a valid
// position whose index is i again, for every cell, also on narrow maps.
TEST(MapModel, ReverseRuleCoversEveryCellOnce) {
    const int sizes[][2] = {{4, 2}, {2, 6}, {64, 64}, {256, 510}};
    Map map;
    for (const auto& s : sizes) {
        InitMap(map, s[0], s[1], 1);
        for (size_t i = 0; i < map.cells.size(); ++i) {
            // On a 64-wide map, i = 65 gives x = 1 and y = 2 * 1 + 1 = 3, which is the (1,3) case
            // of the test above.
            CellPos p{int16_t(i % mapWidth), int16_t(2 * (i / mapWidth) + (i % mapWidth) % 2)};
            ASSERT_TRUE(IsValidPos(p)) << i;
            ASSERT_EQ(CellIndex(p), i);
        }
    }
}

TEST(MapModel, NeighboursNeitherWrapNorStopAtEdges) {
    // The offsets in direction order from (0,0): straight up and down move two rows, sideways
    // moves two columns, and diagonals move one of each. The negative results show that nothing is
    // clamped or wrapped at the map edge.
    const CellPos expected[8] = {{0, -2}, {1, -1}, {2, 0}, {1, 1},
                                 {0, 2},  {-1, 1}, {-2, 0}, {-1, -1}};
    for (uint16_t d = 0; d < 8; ++d) {
        CellPos n = NeighbourPos(CellPos{0, 0}, d);
        EXPECT_TRUE(SamePos(n, expected[d])) << "direction " << d << ": " << n.x << "," << n.y;
    }
    // 16-bit arithmetic at the very edge of the coordinate range.
    CellPos n = NeighbourPos(CellPos{32767, 0}, 2);
    // 32767 + 2 = 32769 does not fit in 16 bits and comes back as 32769 - 65536 = -32767.
    EXPECT_EQ(n.x, -32767);
}

TEST(MapModel, SamePos) {
    EXPECT_TRUE(SamePos(noCell, CellPos{-1, -1}));
    // Both coordinates are compared in place, so swapping x and y gives a different position.
    EXPECT_FALSE(SamePos(CellPos{2, 0}, CellPos{0, 2}));
}

TEST(MapModel, NewMapGrowsShrinksAndAlwaysClears) {
    Map map;
    InitMap(map, 64, 64, 32);
    // Every cell is filled with non-zero values so that a NewMap which fails to clear would show
    // in AllZero.
    for (Cell& c : map.cells) c = Cell(3, 7, true);
    map.landingSiteCount = 9;

    // Shrinking to 32 x 32 leaves 32 * 16 = 512 cells.
    NewMap(map, 32, 32, 8);
    EXPECT_EQ(mapWidth, 32);
    EXPECT_EQ(map.cells.size(), 512u);
    EXPECT_EQ(map.playerCount, 8);
    EXPECT_TRUE(AllZero(map));

    for (Cell& c : map.cells) c = Cell(-2, 1, true);
    NewMap(map, 64, 64, 32);
    EXPECT_EQ(map.cells.size(), 2048u);
    EXPECT_TRUE(AllZero(map));

    for (Cell& c : map.cells) c = Cell(1, 1, true);
    map.landingSiteCount = 5;
    // Even with an unchanged size, NewMap clears the cells and resets landingSiteCount.
    NewMap(map, 64, 64, 32);
    EXPECT_EQ(map.landingSiteCount, 0);
    EXPECT_TRUE(AllZero(map));
}

TEST(MapModel, SizesAndPlayersKeepTheirLowBits) {
    Map map;
    // Only the low 16 bits of each size and the low 8 bits of the player count are kept: 65536 +
    // 64 gives 64 and 256 + 44 gives 44, so 64 * 32 / 2 = 1024 cells.
    InitMap(map, 65536 + 64, 65536 + 32, 256 + 44);
    EXPECT_EQ(mapWidth, 64);
    EXPECT_EQ(mapHeight, 32);
    EXPECT_EQ(map.playerCount, 44);
    EXPECT_EQ(map.cells.size(), 1024u);
}

TEST(MapModel, ValidSizes) {
    // The cases fit this rule: both sizes even and positive, with fewer than 65,536 cells. 256 x
    // 510 gives 65,280 cells and 2 x 65534 gives 65,534, while 4 x 65534 gives 131,068. Sizes of 1
    // << 40 must not overflow into a product that looks valid.
    struct Case { long w, h; bool valid; };
    const Case cases[] = {
        {64, 64, true},    {4, 2, true},      {2, 2, true},     {256, 510, true},
        {2, 65534, true},  {65534, 2, true},  {256, 512, false},  // 65,536 cells
        {4, 65534, false}, {0, 64, false},    {64, 0, false},   {63, 64, false},
        {64, 63, false},   {-2, 4, false},    {4, -2, false},   {131072, 2, false},
        {1L << 40, 2, false}, {2, 1L << 40, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidMapSize(c.w, c.h), c.valid) << c.w << " x " << c.h;
    }
}

// Whatever size InitMap/NewMap are given, no valid position may index past
// the cells.
TEST(MapModel, UnheldSizesStayInsideTheCells) {
    const int sizes[][2] = {{5, 5}, {3, 4}, {4, 3}, {1, 1}, {0, 6}, {6, 0}, {301, 301}, {1000, 1000}};
    Map map;
    for (const auto& s : sizes) {
        InitMap(map, s[0], s[1], 1);
        size_t bad = 0;
        for (int y = 0; y < mapHeight; ++y) {
            for (int x = 0; x < mapWidth; ++x) {
                CellPos p{int16_t(x), int16_t(y)};
                // Sizes that IsValidMapSize refuses still reach InitMap, and every position
                // IsValidPos accepts must index inside the cells.
                if (IsValidPos(p) && CellIndex(p) >= map.cells.size()) ++bad;
            }
        }
        EXPECT_EQ(bad, 0u) << s[0] << " x " << s[1];
    }
    InitMap(map, 65535, 65535, 1);  // the largest 16-bit size: any index fits
    EXPECT_GE(map.cells.size(), 65536u);
}

TEST(MapModel, WrapColumn) {
    // Columns wrap by floored modulo of the width: -1 gives 63, and -65 + 2 * 64 gives 63. On a
    // width of 2, both -3 and 5 give 1.
    struct Case { int width; int x; int wrapped; };
    const Case cases[] = {
        {64, 0, 0}, {64, 63, 63}, {64, 64, 0}, {64, -1, 63}, {64, -64, 0}, {64, -65, 63},
        {2, -3, 1}, {2, 5, 1},
    };
    Map map;
    for (const Case& c : cases) {
        // The one-argument WrapColumn uses the width set by InitMap.
        InitMap(map, c.width, 2, 1);
        EXPECT_EQ(WrapColumn(c.x), c.wrapped) << c.width << ": " << c.x;
    }
}

// The neighbour lookup in index space is the neighbour rule itself: each
// direction of NeighbourPos, the column wrapped, the rows cut off, in order.
TEST(MapModel, NeighbourCellsFollowTheNeighbourRule) {
    const GridSize sizes[] = {{2, 2}, {2, 8}, {4, 2}, {4, 6}, {6, 10}, {64, 64}, {65534, 2}, {2, 65534}};
    for (const GridSize grid : sizes) {
        SCOPED_TRACE(testing::Message() << grid.width << "x" << grid.height);
        // On a 6 x 10 grid this is 6 * 5 = 30 cells.
        const size_t count = size_t(grid.width) * (grid.height / 2);
        for (size_t i = 0; i < count; ++i) {
            const GridPoint p = CellPoint(grid, i);
            ASSERT_EQ(CellIndexAt(grid, p.x, p.y), i);
            std::vector<size_t> expected;
            for (uint16_t d = 0; d < neighbourCount; ++d) {
                // Through NeighbourPos where a CellPos can hold the position.
                const int x = p.x + neighbourDx[d], y = p.y + neighbourDy[d];
                // Offsets are at most 2, so below 32000 the neighbour still fits in a 16-bit
                // CellPos.
                if (p.x < 32000 && p.y < 32000) {
                    const CellPos n = NeighbourPos(CellPos{int16_t(p.x), int16_t(p.y)}, d);
                    ASSERT_EQ(n.x, x);
                    ASSERT_EQ(n.y, y);
                }
                const int wrapped = WrapColumn(x, grid.width);
                if (!IsValidPos(grid, wrapped, y)) continue;
                expected.push_back(CellIndexAt(grid, wrapped, y));
            }
            // NeighbourCells fills at most neighbourCount entries and returns how many it wrote.
            size_t found[neighbourCount];
            const int n = NeighbourCells(grid, i, found);
            ASSERT_EQ(std::vector<size_t>(found, found + n), expected) << "cell " << i;
            // The walk visits the same cells in the same order, by index or by place.
            std::vector<size_t> walked, walkedAt;
            ForEachNeighbour(grid, i, [&](size_t next) { walked.push_back(next); });
            ForEachNeighbourAt(grid, p.x, p.y, [&](size_t next) { walkedAt.push_back(next); });
            ASSERT_EQ(walked, expected) << "cell " << i;
            ASSERT_EQ(walkedAt, expected) << "cell " << i;
        }
    }
}

TEST(MapModel, HasNeighbourStopsAtTheFirstThatHolds) {
    const GridSize grid{6, 10};
    // (2,4) lies inside the 6 x 10 grid, so at least three neighbours are expected.
    const size_t cell = CellIndexAt(grid, 2, 4);
    size_t around[neighbourCount];
    const int count = NeighbourCells(grid, cell, around);
    ASSERT_GE(count, 3);
    // Only neighbour number hit satisfies the test, so exactly hit + 1 calls show that
    // HasNeighbour asks in NeighbourCells order and stops at the first one that holds.
    for (int hit = 0; hit < count; ++hit) {
        int asked = 0;
        EXPECT_TRUE(HasNeighbour(grid, cell, [&](size_t next) {
            ++asked;
            return next == around[hit];
        }));
        EXPECT_EQ(asked, hit + 1) << "asked after the neighbour that holds";
    }
    int asked = 0;
    // When nothing holds, every neighbour is asked once and the result is false.
    EXPECT_FALSE(HasNeighbour(grid, cell, [&](size_t) { return ++asked, false; }));
    EXPECT_EQ(asked, count);
}

}  // namespace
