// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include "editor/editor_state.h"
#include "editor/main_loop.h"
#include "editor/startup.h"
#include "tests/editor/command_fixture.h"

namespace {

// The button mask FakeButtons reports; Motion sets it before each event so HandleEvent sees
// exactly those buttons, not the real mouse.
Uint8 heldButtons = 0;
Uint8 FakeButtons() { return heldButtons; }

class MainLoopTest : public HeadlessEditor {
protected:
    // Each test starts with no button held, so a press left over from an earlier test cannot close
    // or open the latch.
    void SetUp() override {
        HeadlessEditor::SetUp();
        heldButtons = 0;
        ReadMouseButtons = FakeButtons;
    }
    // Handles one pointer event with the buttons held as given.
    void Motion(Uint8 buttons) {
        heldButtons = buttons;
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        HandleEvent(event, map);
    }
    // Warping queues a motion event of its own; draining the queue keeps it from being handled
    // later as an extra pointer event.
    static void PointAt(int x, int y) {
        SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
        SDL_Event drained;
        while (SDL_PollEvent(&drained)) {
        }
    }
};

// The first press arrives with no release seen before it, so it is ignored; only after a Motion(0)
// does the next press count.
TEST_F(MainLoopTest, AButtonHeldSinceTheIntroIsNotAClick) {
    PointAt(96, 48);  // the diamond of (2, 2) with the view at the origin
    Motion(SDL_BUTTON(1));
    EXPECT_EQ(cursor.x, 0);
    EXPECT_FALSE(cursorMoved);
    Motion(0);
    Motion(SDL_BUTTON(1));
    EXPECT_EQ(cursor.x, 2);
    EXPECT_EQ(cursor.y, 2);
    EXPECT_TRUE(cursorMoved);
    EXPECT_EQ(viewX, 0) << "a click on another cell leaves the view";
}

// A click on the cell the cursor already holds moves the view instead, and clears viewDrawn so the
// next frame redraws it.
TEST_F(MainLoopTest, ClickingTheCursorsCellCentresTheView) {
    cursor = CellPos{2, 2};
    PointAt(96, 48);
    Motion(0);
    Motion(SDL_BUTTON(1));
    EXPECT_FALSE(cursorMoved);
    EXPECT_EQ(viewX, -10);
    EXPECT_EQ(viewY, 0);
    EXPECT_FALSE(viewDrawn);
}

TEST_F(MainLoopTest, TheLatchStaysClosedWhileAnyButtonIsHeld) {
    PointAt(96, 48);
    Motion(0);
    Motion(SDL_BUTTON(1));
    ASSERT_EQ(cursor.x, 2);
    PointAt(160, 48);  // (4, 2)
    Motion(SDL_BUTTON(3));
    // Releasing button 1 while button 3 stays held is not a release of every button, so the latch
    // stays closed.
    Motion(SDL_BUTTON(1) | SDL_BUTTON(3));
    EXPECT_EQ(cursor.x, 2) << "no release of every button in between";
    Motion(0);
    Motion(SDL_BUTTON(1));
    EXPECT_EQ(cursor.x, 4);
}

TEST_F(MainLoopTest, AClickInThePanelPutsTheCursorOnNoCell) {
    PointAt(300, 500);
    Motion(0);
    Motion(SDL_BUTTON(1));
    EXPECT_EQ(cursor.x, -1);
    EXPECT_EQ(cursor.y, -1);
}

TEST_F(MainLoopTest, EveryEventRecordsThePointer) {
    SDL_WarpMouse(123, 234);
    SDL_Event event{};
    event.type = SDL_KEYUP;
    HandleEvent(event, map);
    EXPECT_EQ(mouseX, 123);
    EXPECT_EQ(mouseY, 234);
}

TEST_F(MainLoopTest, KeysQueuedBehindAQuitAreStillCarriedOut) {
    std::string error;
    ASSERT_TRUE(LoadArtwork(MAPEDITOR_ASSET_DIR, error)) << error;
    SDL_FreeSurface(introImage);
    introImage = nullptr;

    // The quit comes first in the queue, yet the grid key and F3 behind it are still handled in
    // the same run.
    PushEvent(SDL_QUIT);
    PushKey(SDLK_g);
    PushKey(SDLK_F3);
    RunMainLoop(map);
    EXPECT_TRUE(quitRequested);
    EXPECT_TRUE(showGrid);
    EXPECT_EQ(currentBrush, 2);
    FreeArtwork();
}

}  // namespace
