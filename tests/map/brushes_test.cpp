// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "map/brushes.h"

namespace {

// Steps between two positions: the eight neighbours are the king's moves in
// the rotated coordinates u = (x + y) / 2, v = (y - x) / 2; columns wrap.
int Distance(CellPos a, CellPos b) {
    // Starts far above any real distance, so the first offset tried always replaces it.
    int best = 1 << 30;
    // Tries the direct column offset and the offsets one map width to either side, so cells on
    // both sides of the wrap seam are close. With width 64, a.x = 0 and b.x = 63 give dx = 63
    // directly but -1 with turn = -1.
    for (int turn = -1; turn <= 1; ++turn) {
        int dx = b.x - a.x + turn * mapWidth;
        int dy = b.y - a.y;
        // Rotated offsets. Positions from PosOf keep y of the same parity as x, so dx + dy is
        // even. (32,32) to (33,33) gives du 1, dv 0; to (32,34) du 1, dv 1; to (34,32) du 1, dv
        // -1. All three are distance 1.
        int du = (dx + dy) / 2, dv = (dy - dx) / 2;
        // The larger rotated offset is the number of king's moves. This makes ring d hold 8 * d
        // cells on an open map.
        best = std::min(best, std::max(std::abs(du), std::abs(dv)));
    }
    return best;
}

// Looks a cell up by x, y through CellIndex, so the tests need not know the storage order.
Cell& At(Map& map, int x, int y) { return map.cells[CellIndex(CellPos{int16_t(x), int16_t(y)})]; }

// Turns a storage index back into a position as the tests read the cells: x = i % width and y = 2
// * (i / width) + x % 2. With width 64, i = 65 gives (1, 3).
CellPos PosOf(size_t i) {
    int x = int(i % mapWidth);
    return CellPos{int16_t(x), int16_t(2 * (i / mapWidth) + x % 2)};
}

// Applies the altitude brush `times` times with player 0 on the current grid, each press a
// separate BrushCell call.
void Press(Map& map, CellPos at, bool plus, int times = 1) {
    for (int i = 0; i < times; ++i) BrushCell(map, CurrentGrid(), at, BrushAltitude, 0, plus);
}

// Heights of the whole map must be peak -/+ distance around `centre`, flat
// `base` elsewhere; returns how many cells lie at each distance 0 .. 3.
void ExpectPyramid(const Map& map, CellPos centre, int peak, int base, int counts[4]) {
    // Decides whether heights fall away from a raised peak or rise back from a lowered pit.
    const int sign = peak > base ? 1 : -1;
    std::fill(counts, counts + 4, 0);
    for (size_t i = 0; i < map.cells.size(); ++i) {
        // Measured with the same wrapping distance, so pyramids that straddle the seam are checked
        // too.
        int d = Distance(centre, PosOf(i));
        // With peak 3 and base 0, distance 2 expects 1 and distance 5 expects 0. A pit of -3
        // expects min(0, -3 + d).
        int expected = sign > 0 ? std::max(base, peak - d) : std::min(base, peak + d);
        // ASSERT leaves this helper at the first wrong cell instead of reporting thousands.
        ASSERT_EQ(map.cells[i].height, expected) << "cell " << i;
        if (d < 4) ++counts[d];
    }
}

struct PyramidCase {
    const char* name;
    CellPos at;
    bool plus;
    // The cells a cursor in the open sees number 8 * d for d of 1 and above. At a top or bottom
    // row the half beyond the edge is gone, leaving 4 * d + 1.
    int counts[4];  // cells at distance 0 .. 3 from the cursor
};

TEST(Brushes, ThreeStepsMakeAPyramid) {
    // At row 0, of the eight neighbours (±1,±1), (0,±2) and (±2,0), the three with negative y
    // vanish, leaving 5. The bottom case at row 63 loses the mirrored three.
    const PyramidCase cases[] = {
        {"raise inside", {32, 32}, true, {1, 8, 16, 24}},
        {"lower inside", {31, 33}, false, {1, 8, 16, 24}},
        {"raise across the wrap seam", {0, 20}, true, {1, 8, 16, 24}},
        {"lower across the wrap seam", {63, 21}, false, {1, 8, 16, 24}},
        {"raise cut at the top edge", {10, 0}, true, {1, 5, 9, 13}},
        {"raise cut at the bottom edge", {11, 63}, true, {1, 5, 9, 13}},
    };
    for (const PyramidCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh 64 x 64 map per case, so no case sees another's heights.
        Map map;
        InitMap(map, 64, 64, 32);
        Press(map, c.at, c.plus, 3);
        int counts[4];
        ExpectPyramid(map, c.at, c.plus ? 3 : -3, 0, counts);
        for (int d = 0; d < 4; ++d) EXPECT_EQ(counts[d], c.counts[d]) << "distance " << d;
    }
    // The seam case really reaches the last columns.
    Map map;
    InitMap(map, 64, 64, 32);
    Press(map, CellPos{0, 20}, true, 3);
    EXPECT_EQ(At(map, 62, 20).height, 2);
    EXPECT_EQ(At(map, 63, 21).height, 2);
    EXPECT_EQ(At(map, 61, 21).height, 1);
}

TEST(Brushes, LimitsHoldButTheWholeMapIsStillSmoothed) {
    struct Case { bool plus; int16_t limit; int16_t farValue; int16_t farAfterNeighbour; };
    // A cell already at the limit, plus a steep spot far away: the step
    // leaves the cell alone and still re-levels the far spot.
    const Case cases[] = {{true, 5, 3, 2}, {false, -3, -3, -2}};
    // Each case puts the cursor cell at the brush's limit (5 when raising, -3 when lowering) and a
    // lone step of 3 or -3 far away.
    for (const Case& c : cases) {
        Map map;
        InitMap(map, 64, 64, 32);
        At(map, 10, 10).height = c.limit;
        At(map, 40, 40).height = c.farValue;
        Press(map, CellPos{10, 10}, c.plus);
        EXPECT_EQ(At(map, 10, 10).height, c.limit);
        // The cell itself is not raised, yet its neighbours are levelled to one step from it: 4
        // under a 5, -2 over a -3.
        EXPECT_EQ(At(map, 11, 11).height, c.plus ? 4 : -2);
        EXPECT_EQ(At(map, 41, 41).height, c.farAfterNeighbour);
        // (41,41) and (40,38) are both neighbours of (40,40), so the far spot's whole ring was
        // smoothed by a press elsewhere.
        EXPECT_EQ(At(map, 40, 38).height, c.farAfterNeighbour);
    }
}

TEST(Brushes, FarSpikeBecomesPyramidOnRaiseAndIsCutOnLower) {
    const CellPos spike{20, 20};
    Map map;
    InitMap(map, 64, 64, 32);
    At(map, spike.x, spike.y).height = 5;
    // A raise at the far cell also runs the whole-map raise smoothing, which builds the untouched
    // spike of 5 into a pyramid.
    Press(map, CellPos{50, 50}, true);
    EXPECT_EQ(At(map, 50, 50).height, 1);
    // Clears the pressed cell so that ExpectPyramid sees only the spike's slopes.
    At(map, 50, 50).height = 0;
    int counts[4];
    ExpectPyramid(map, spike, 5, 0, counts);
    EXPECT_EQ(counts[1], 8);
    EXPECT_EQ(counts[2], 16);
    EXPECT_EQ(counts[3], 24);
    // The ring at distance 4 holds 32 cells, and ExpectPyramid has already found them at 5 - 4 =
    // 1.
    int fourth = 0;
    for (size_t i = 0; i < map.cells.size(); ++i) fourth += Distance(spike, PosOf(i)) == 4;
    EXPECT_EQ(fourth, 32);

    InitMap(map, 64, 64, 32);
    At(map, spike.x, spike.y).height = 5;
    // Lowering instead runs the lowering pass. The zeros around the spike cut it to 1, and the
    // spike's own level is never used to lift anything.
    Press(map, CellPos{50, 50}, false);
    for (size_t i = 0; i < map.cells.size(); ++i) {
        CellPos p = PosOf(i);
        int expected = SamePos(p, spike) ? 1 : SamePos(p, CellPos{50, 50}) ? -1 : 0;
        ASSERT_EQ(map.cells[i].height, expected) << p.x << "," << p.y;
    }
}

TEST(Brushes, OutOfRangeHeightsNeverStartAStep) {
    struct Case { int16_t odd; bool plus; int16_t oddAfter; };
    // Raising uses levels 5 down to -2 and lowering uses -3 up to 4. A value outside those levels
    // never spreads, but it can still be pulled toward the zeros around it, to 1 from above or -1
    // from below.
    const Case cases[] = {
        {7, true, 7},        // above 5: not a raise level, neighbours stay 0
        {7, false, 1},       // sunk by the zeros around it
        {32767, false, 1},
        {-5, true, -1},      // lifted by the zeros around it
        {-5, false, -5},     // below -3: not a lower level
        {-32768, true, -1},  // signed comparison, not unsigned
    };
    for (const Case& c : cases) {
        Map map;
        InitMap(map, 64, 64, 32);
        At(map, 20, 20).height = c.odd;
        Press(map, CellPos{50, 50}, c.plus);
        EXPECT_EQ(At(map, 20, 20).height, c.oddAfter) << c.odd << (c.plus ? " raise" : " lower");
        // None of the eight neighbours moves, which shows the odd value never acted as a level.
        for (uint16_t d = 0; d < 8; ++d) {
            CellPos n = NeighbourPos(CellPos{20, 20}, d);
            EXPECT_EQ(At(map, n.x, n.y).height, 0) << c.odd << " direction " << d;
        }
    }
}

TEST(Brushes, TerritoryAndLandingSitesTouchOnlyTheCursorCell) {
    struct Case { uint8_t brush; uint8_t player; bool plus; int16_t owner; bool landing; };
    const Case cases[] = {
        {BrushTerritory, 7, true, 7, true},     {BrushTerritory, 7, false, 0, true},
        {BrushTerritory, 0, true, 0, true},     {BrushTerritory, 255, true, 255, true},
        {BrushLandingSites, 7, true, 5, true},  {BrushLandingSites, 7, false, 5, false},
    };
    for (const Case& c : cases) {
        Map map;
        InitMap(map, 8, 8, 32);
        for (Cell& cell : map.cells) cell = Cell(2, 5, true);
        At(map, 0, 0).height = -3;  // a steep slope a height change would smooth
        // A count that matches no cell, so a recount or an adjustment by the brush would show. It
        // stays 17 even when a site is cleared.
        map.landingSiteCount = 17;
        const Map before = map;
        const CellPos at{3, 5};
        BrushCell(map, CurrentGrid(), at, c.brush, c.player, c.plus);
        EXPECT_EQ(map.landingSiteCount, 17);
        for (size_t i = 0; i < map.cells.size(); ++i) {
            // Only the cursor cell may differ, and its height stays 2. Any smoothing would have
            // changed the steep slope at (0,0).
            const Cell& expect = i == CellIndex(at) ? Cell(2, c.owner, c.landing) : before.cells[i];
            EXPECT_EQ(map.cells[i].height, expect.height) << i;
            EXPECT_EQ(map.cells[i].owner, expect.owner) << i;
            EXPECT_EQ(map.cells[i].landingSite, expect.landingSite) << i;
        }
    }
}

TEST(Brushes, InvalidCursor) {
    struct Case { int w, h; CellPos cursor; CellPos changed; };  // changed: noCell = none
    // Negative columns wrap into the map: -65 on width 64 gives 63 and -32768 on width 2 gives 0.
    // Columns at or past the width, rows out of range and a column whose parity differs from its
    // row's, such as (1,0), change nothing.
    const Case cases[] = {
        {64, 64, {-1, -1}, noCell},   {64, 64, {-1, 3}, {63, 3}},    {64, 64, {-2, 4}, {62, 4}},
        {64, 64, {-65, 1}, {63, 1}},  {64, 64, {64, 0}, noCell},     {64, 64, {200, 2}, noCell},
        {64, 64, {0, 64}, noCell},    {64, 64, {0, -2}, noCell},     {64, 64, {-1, 64}, noCell},
        {64, 64, {1, 0}, noCell},     {8, 8, {20, 20}, noCell},      {8, 8, {2, 40}, noCell},
        {2, 12, {-3, 1}, {1, 1}},     {2, 12, {-32768, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " cursor " << c.cursor.x << "," << c.cursor.y);
        Map map;
        InitMap(map, c.w, c.h, 4);
        // A steep spot in the last cell, far from every changed cell: any
        // smoothing pass would change its neighbours.
        const CellPos spike = PosOf(map.cells.size() - 1);
        // The neighbour whose height shows whether a smoothing pass ran: a raise pass lifts it
        // from 0 to 4 under the spike of 5.
        const CellPos slope = NeighbourPos(spike, 7);
        map.cells.back().height = 5;
        const Map before = map;
        Press(map, c.cursor, true);
        if (SamePos(c.changed, noCell)) {
            // An invalid cursor skips the smoothing as well, so every height is checked against
            // the copy.
            for (size_t i = 0; i < map.cells.size(); ++i) ASSERT_EQ(map.cells[i].height, before.cells[i].height) << i;
        } else {
            EXPECT_EQ(At(map, c.changed.x, c.changed.y).height, 1);
            EXPECT_EQ(At(map, slope.x, slope.y).height, 4);  // smoothing ran
        }
    }
}

// The plain, unoptimised scan: levels in order, x outer, y inner, the
// neighbours in direction order, wrapped columns, unwrapped rows.
void ReferenceSlopes(Map& map, bool raise) {
    // Raising visits levels 5 down to -2 and lowering -3 up to 4. A neighbour set to level - 1
    // becomes a source at the next step, so one call spreads a whole slope. A spike of 5 lifts its
    // ring to 4, and that ring then lifts the next to 3.
    for (int step = 0; step < 8; ++step) {
        int level = raise ? 5 - step : -3 + step;
        for (int x = 0; x < mapWidth; ++x) {
            for (int y = 0; y < mapHeight; ++y) {
                CellPos p{int16_t(x % mapWidth), int16_t(y)};
                // IsValidPos drops the positions whose row parity does not match the column, so
                // each stored cell is visited once per level.
                if (!IsValidPos(p) || map.cells[CellIndex(p)].height != level) continue;
                for (uint16_t d = 0; d < 8; ++d) {
                    CellPos n = NeighbourPos(p, d);
                    // Columns wrap while rows do not: a neighbour above the top or below the
                    // bottom row is skipped by the check after this.
                    n.x = int16_t((n.x + mapWidth) % mapWidth);
                    if (!IsValidPos(n)) continue;
                    int16_t& h = map.cells[CellIndex(n)].height;
                    // Raising only lifts a neighbour more than one below the level, to exactly
                    // level - 1, and never lowers one. Lowering mirrors this.
                    if (raise ? h < level - 1 : h > level + 1) h = int16_t(raise ? level - 1 : level + 1);
                }
            }
        }
    }
}

TEST(Brushes, SmoothingMatchesTheReferenceScan) {
    std::mt19937 random(12345);
    // Runs from the smallest 2 x 2 map to the largest 256 x 510, with narrow and low shapes that
    // make the wrap and the edges meet.
    const int sizes[][2] = {{2, 2}, {2, 8}, {4, 2}, {6, 10}, {64, 64}, {30, 4}, {256, 510}};
    for (const auto& s : sizes) {
        for (int round = 0; round < 6; ++round) {
            Map map;
            InitMap(map, s[0], s[1], 8);
            for (Cell& c : map.cells) {
                // About one cell in twenty gets any 16-bit value, three in twenty get noise from
                // -3 to 5, and the rest stay flat at 0.
                int pick = int(random() % 20);
                c.height = pick == 0   ? int16_t(random())          // anything a file may hold
                           : pick < 4 ? int16_t(random() % 9 - 3)  // dense noise
                                      : int16_t(0);
            }
            // Puts the extreme levels on the map, so each pass has something to spread even when
            // the noise does not.
            for (int spikes = 0; spikes < 3; ++spikes) map.cells[random() % map.cells.size()].height = int16_t(random() % 2 ? 5 : -3);
            // Even rounds check RaiseSlopes and odd rounds LowerSlopes, each against the same
            // reference scan.
            const bool raise = round % 2 == 0;
            Map expected = map;
            ReferenceSlopes(expected, raise);
            raise ? RaiseSlopes(map) : LowerSlopes(map);
            size_t differ = 0;
            // Counts differences instead of asserting per cell, so a wrong map reports one
            // failure.
            for (size_t i = 0; i < map.cells.size(); ++i) differ += map.cells[i].height != expected.cells[i].height;
            ASSERT_EQ(differ, 0u) << s[0] << "x" << s[1] << " round " << round;
        }
    }
}

}  // namespace
