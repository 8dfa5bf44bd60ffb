// SPDX-License-Identifier: MIT
// The editor's one event loop.
#pragma once

#include <SDL.h>

#include "map/map_model.h"

// Mouse button bits as SDL_GetMouseState reports them; replaceable so that
// the click path can be driven headless.
extern Uint8 (*ReadMouseButtons)();

// Runs passes of frame, copy refresh (unsaved_work.h) and event drain until
// quitRequested or an ending signal.
void RunMainLoop(Map& map);
// Handles one event as a pass of the loop does, click path included.
void HandleEvent(const SDL_Event& event, Map& map);
