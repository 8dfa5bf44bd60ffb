// Shared by the editor's headless fixtures: the dummy screen and the editor
// state at its start values.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/editor_state.h"
#include "editor/screen_layout.h"
#include "map/map_model.h"

// The editor's screen on SDL's dummy video driver, with an empty event queue.
inline void OpenHeadlessScreen() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    screen = SDL_SetVideoMode(screenWidth, screenHeight, screenDepth, SDL_FULLSCREEN);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    SDL_Event pending;
    while (SDL_PollEvent(&pending)) {
    }
}

// View, cursor and flags as start-up leaves them, on the default 64 x 64 map.
inline void ResetEditorState(Map& map) {
    brushNames[0] = "Altitude";
    brushNames[1] = "Territory";
    brushNames[2] = "Landing Sites";
    viewX = viewY = 0;
    cursor = lastClick = CellPos{0, 0};
    currentPlayer = currentBrush = 0;
    viewDrawn = buttonReleased = showGrid = cursorMoved = viewScrolled = quitRequested = false;
    mouseX = screenWidth / 2;
    mouseY = screenHeight / 2;
    InitMap(map, 64, 64, 32);
}
