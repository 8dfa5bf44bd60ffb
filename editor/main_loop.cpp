// SPDX-License-Identifier: MIT
#include "editor/main_loop.h"

#include "editor/commands.h"
#include "editor/editor_state.h"
#include "editor/ending_signals.h"
#include "editor/frame.h"
#include "editor/pointer.h"
#include "editor/unsaved_work.h"
#include "editor/view.h"

namespace {

Uint8 ReadSdlMouseButtons() { return SDL_GetMouseState(nullptr, nullptr); }

// A left press is taken once; the next one only after some event was handled
// while no button at all was held.
void FollowClick(Map& map) {
    if (ReadMouseButtons() == 0) {
        buttonReleased = true;
    }
    if ((ReadMouseButtons() & SDL_BUTTON(1)) && buttonReleased) {
        buttonReleased = false;
        lastClick = PickCell(map);
        if (!SamePos(lastClick, cursor)) {
            cursorMoved = true;
            cursor = lastClick;
        } else {
            CentreView(cursor);
        }
    }
}

}  // namespace

Uint8 (*ReadMouseButtons)() = ReadSdlMouseButtons;

void HandleEvent(const SDL_Event& event, Map& map) {
    // Where the pointer is now, not where the event says it was.
    SDL_GetMouseState(&mouseX, &mouseY);
    if (event.type == SDL_QUIT) {
        quitRequested = true;
    }
    if (event.type == SDL_KEYDOWN) {
        HandleKey(event.key.keysym.sym, map);
    }
    FollowClick(map);
}

void RunMainLoop(Map& map) {
    // Quit is tested only between passes, so keys already queued behind
    // Escape are still carried out; so is an ending signal.
    while (!quitRequested && endingSignal == 0) {
        DrawFrame(map);
        RefreshUnsavedCopy(map);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            HandleEvent(event, map);
        }
    }
}
