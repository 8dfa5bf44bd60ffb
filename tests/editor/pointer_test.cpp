// SPDX-License-Identifier: MIT
#include "artwork/screen_layout.h"
#include "editor/pointer.h"

#include "tests/editor/view_fixture.h"

namespace {

// Adds helpers that move the real SDL pointer and set the editor's recorded pointer globals, which
// PickCell and EdgeScroll read.
class PointerTest : public MapViewFixture {
protected:
    // Puts the real pointer somewhere recognisable and empties the queue, so
    // a later warp (or its absence) can be seen.
    static void ParkPointer(int x, int y) {
        // SDL_WarpMouse queues a motion event of its own. Draining it here means any motion
        // counted afterwards comes from the code under test.
        SDL_WarpMouse(Uint16(x), Uint16(y));
        DrainEvents();
    }
    // Empties the whole queue but counts only motion events, so a caller can tell whether a warp
    // happened since the last drain.
    static int DrainEvents() {
        int motions = 0;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_MOUSEMOTION) ++motions;
        return motions;
    }
    // PickCell takes no coordinates, so the position is written to the mouseX and mouseY globals
    // first.
    static CellPos PickAt(const Map& m, int x, int y) {
        mouseX = x;
        mouseY = y;
        return PickCell(m);
    }
};

// The sampled rows and columns fit rows 63 − 4·|dy| pixels wide: 63 at dy 0, 3 at dy ±15 and none
// beyond. Thirty-one rows of those widths add up to 31·63 − 8·120 = 993.
TEST_F(PointerTest, DiamondHas993PixelsAndNarrowTips) {
    int inside = 0;
    for (int dy = -20; dy <= 20; ++dy) {
        for (int dx = -40; dx <= 40; ++dx) {
            mouseX = 500 + dx;
            mouseY = 200 + dy;
            // The arguments are the diamond's centre; the pointer position comes from the globals
            // set just above.
            const bool in = InDiamond(500, 200);
            inside += in;
            if (dy == 15 || dy == -15) {
                EXPECT_EQ(in, dx >= -1 && dx <= 1) << dx << "," << dy;
            }
            if (dy == 0) {
                EXPECT_EQ(in, dx >= -31 && dx <= 31) << dx;
            }
            if (dx == 0) {
                EXPECT_EQ(in, dy >= -15 && dy <= 15) << dy;
            }
        }
    }
    EXPECT_EQ(inside, 993);
}

TEST_F(PointerTest, PickCellFindsThePositionUnderThePointer) {
    struct Case {
        int viewX, viewY, mouseX, mouseY;
        CellPos expected;
    };
    const Case cases[] = {
        {0, 0, 32, 16, {0, 0}},
        {0, 0, 64, 32, {1, 1}},
        {0, 0, 0, 0, noCell},          // the border row is never picked
        {-12, 0, 384, 384, {-1, 23}},  // left of the seam: the negative column comes back
        {0, 0, 40, 408, {0, 24}},      // a last-row diamond reaching into the panel
        {0, 0, 104, 100, noCell},      // on the border between (2, 6) and (3, 5)
        {0, 0, 400, 500, noCell},      // the panel below every diamond
        {10, 20, 32, 16, {10, 20}},
        {38, 40, 768, 384, {61, 63}},
    };
    // viewX and viewY are globals too, so each case sets the view before the pick.
    for (const Case& c : cases) {
        viewX = c.viewX;
        viewY = c.viewY;
        const CellPos got = PickAt(map, c.mouseX, c.mouseY);
        EXPECT_TRUE(SamePos(got, c.expected))
            << "pointer " << c.mouseX << "," << c.mouseY << " gave " << got.x << "," << got.y;
    }
}

// Cells whose x + y is odd are skipped, because only even-sum positions are diamond centres. A
// centre lies at ((x − vx + 1)·32, (y − vy + 1)·16), so with view (−12, 0) cell (−12, 0) is sought
// at (32, 16). Columns are not clamped, so a negative column must come back unchanged, while rows
// stay within 0..63.
TEST_F(PointerTest, EveryVisibleCellIsPickedAtItsCentre) {
    for (const auto& [vx, vy] : {std::pair{-12, 0}, std::pair{-24, 20}, std::pair{39, 40}}) {
        viewX = vx;
        viewY = vy;
        for (int x = vx - 1; x <= vx + 24; ++x) {
            for (int y = std::max(0, vy - 1); y <= std::min(63, vy + 24); ++y) {
                if ((x + y) & 1) continue;
                const int cx = (x - vx + 1) * 32, cy = (y - vy + 1) * 16;
                // Centres beyond the 800 × 600 screen cannot be pointed at.
                if (cx > 799 || cy > 599) continue;
                const CellPos got = PickAt(map, cx, cy);
                EXPECT_TRUE(SamePos(got, CellPos{int16_t(x), int16_t(y)}))
                    << "view " << vx << "," << vy << " cell " << x << "," << y << " gave " << got.x << ","
                    << got.y;
            }
        }
    }
}

TEST_F(PointerTest, EdgeZonesScrollAndNudgeThePointerInwards) {
    struct Case {
        int mouseX, mouseY, viewX, viewY;
        int expectX, expectY;
        bool warped;
        int warpX, warpY;
    };
    // The last two cases cross the seam: 38 + 2 = 40 becomes 40 − 64 = −24, and −24 − 2 = −26
    // becomes −26 + 64 = 38.
    const Case cases[] = {
        {400, 300, 0, 0, 0, 0, false, 0, 0},
        {leftZoneEnd, 200, 0, 0, -2, 0, true, leftZoneEnd + 1, 200},
        {leftZoneEnd + 1, 200, 0, 0, 0, 0, false, 0, 0},
        {rightZoneStart + 1, 200, 0, 0, 2, 0, true, rightZoneStart, 200},
        {rightZoneStart, 200, 0, 0, 0, 0, false, 0, 0},
        {400, 5, 0, 0, 0, 0, false, 0, 0},  // already at the top
        {400, 5, 0, 4, 0, 2, true, 400, 6},
        {400, 395, 0, 0, 0, 2, true, 400, 394},
        {400, bottomBandBottom, 0, 0, 0, 2, true, 400, bottomBandBottom - 1},
        {400, bottomBandTop, 0, 38, 0, 40, true, 400, bottomBandTop - 1},
        {400, bottomBandTop, 0, 40, 0, 40, false, 0, 0},  // already at the bottom
        {400, bottomBandTop - 1, 0, 0, 0, 0, false, 0, 0},
        {400, bottomBandBottom + 1, 0, 0, 0, 0, false, 0, 0},
        {5, 500, 0, 0, -2, 0, true, 6, 500},  // the left zone reaches into the panel
        {5, 5, 0, 4, -2, 2, true, 5, 6},      // a corner: both steps, the second warp wins
        {795, 400, 0, 0, 2, 2, true, 795, 399},
        {795, 100, 38, 0, -24, 0, true, 794, 100},  // 40 wraps round
        {5, 100, -24, 0, 38, 0, true, 6, 100},      // -26 wraps round
    };
    for (const Case& c : cases) {
        // A pointer still at (321, 123) afterwards shows that nothing warped it.
        ParkPointer(321, 123);
        mouseX = c.mouseX;
        mouseY = c.mouseY;
        viewX = c.viewX;
        viewY = c.viewY;
        // Cleared so that only this call's warp can set it.
        viewScrolled = false;
        EdgeScroll();
        const std::string where = std::to_string(c.mouseX) + "," + std::to_string(c.mouseY);
        EXPECT_EQ(viewX, c.expectX) << where;
        EXPECT_EQ(viewY, c.expectY) << where;
        EXPECT_EQ(viewScrolled, c.warped) << where;
        EXPECT_EQ(mouseX, c.mouseX) << "the recorded position is the main loop's to change";
        int px = 0, py = 0;
        // Reads where SDL now has the pointer, which after a warp is the nudged position.
        SDL_GetMouseState(&px, &py);
        const int motions = DrainEvents();
        if (c.warped) {
            EXPECT_EQ(px, c.warpX) << where;
            EXPECT_EQ(py, c.warpY) << where;
            // The warp itself queues motion, so at least one motion event shows it reached SDL.
            EXPECT_GE(motions, 1) << where;
        } else {
            EXPECT_EQ(px, 321) << where;
            EXPECT_EQ(py, 123) << where;
            EXPECT_EQ(motions, 0) << where;
        }
    }
}

TEST_F(PointerTest, TrapClampsThePointerAndComplainsWhenInactive) {
    // The fixture must start with no trap set, or the first two calls would not be illegal.
    ASSERT_EQ(mouseTrapped, 0);
    testing::internal::CaptureStdout();
    // With no trap set, each call only prints its complaint to stdout.
    TrapMouse();
    UnTrapMouse();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Illegal call of TrapMouse function\nIllegal call of UnTrapMouse function\n");

    ParkPointer(700, 20);
    testing::internal::CaptureStdout();
    // Setting the trap pulls the parked pointer at (700, 20) inside it: x is held at 100 + 200 =
    // 300 and y at the top edge, 50.
    SetMouseTrap(MakeRect(100, 50, 200, 100));
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 50);
    UnTrapMouse();
    EXPECT_EQ(mouseTrapped, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Removes the warp's motion events so they do not stay in the queue.
    DrainEvents();
}

}  // namespace
