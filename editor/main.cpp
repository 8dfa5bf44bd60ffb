// SPDX-License-Identifier: MIT
// The editor's entry point: start-up, the intro, the main loop, shutdown.
#include <SDL.h>

#include <cstdlib>

#include "artwork/screen_layout.h"
#include "editor/editor_state.h"
#include "editor/main_loop.h"
#include "editor/prompts.h"
#include "editor/startup.h"
#include "gfx/surface.h"
#include "map/map_model.h"

int main(int, char**) {
    InitEditor();

    BlitAt(introImage, 0, 0);
    FlipScreen(screen);
    WaitForInput();
    ClearSurface(screen);
    FlipScreen(screen);
    SDL_FreeSurface(introImage);
    introImage = nullptr;

    // The pointer starts in the middle of the screen, outside every scroll zone.
    mouseX = screenWidth / 2;
    mouseY = screenHeight / 2;
    SDL_WarpMouse(Uint16(mouseX), Uint16(mouseY));

    Map editedMap;
    InitMap(editedMap, 64, 64, 32);
    RunMainLoop(editedMap);

    FreeArtwork();
    std::atexit(SDL_Quit);
    return 0;
}
