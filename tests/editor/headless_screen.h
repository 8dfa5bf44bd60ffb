// SPDX-License-Identifier: MIT
// Shared by the editor's headless fixtures: the dummy screen and the editor
// state at its start values.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "artwork/screen_layout.h"
#include "editor/editor_state.h"
#include "editor/startup.h"
#include "map/map_model.h"

// The editor's screen on SDL's dummy video driver, with an empty event queue.
inline void OpenHeadlessScreen() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string error;
    ASSERT_TRUE(StartVideo(SDL_FULLSCREEN, error)) << error;
    SDL_Event pending;
    while (SDL_PollEvent(&pending)) {
    }
}

// View, cursor and flags as start-up leaves them, on the default 64 x 64 map.
inline void ResetEditorState(Map& map) {
    FillBrushNames();
    viewX = viewY = 0;
    cursor = lastClick = CellPos{0, 0};
    currentPlayer = currentBrush = 0;
    viewDrawn = buttonReleased = showGrid = cursorMoved = viewScrolled = quitRequested = false;
    mouseX = screenWidth / 2;
    mouseY = screenHeight / 2;
    InitMap(map, 64, 64, 32);
}
