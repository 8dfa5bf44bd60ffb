// SPDX-License-Identifier: MIT
// The editor's entry point: start-up, the intro, the main loop, shutdown.
// "--recover [N]" lists or brings back kept unsaved work instead.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "artwork/screen_layout.h"
#include "editor/editor_state.h"
#include "editor/ending_signals.h"
#include "editor/main_loop.h"
#include "editor/prompts.h"
#include "editor/recover_command.h"
#include "editor/startup.h"
#include "editor/unsaved_work.h"
#include "gfx/surface.h"
#include "map/map_model.h"

namespace {

// The edited map, once made: a signal may end the editor from inside a
// prompt, and its work is kept from there.
const Map* editedMapSoFar = nullptr;

void EndWithEditedMap() { EndForSignal(editedMapSoFar); }

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--recover") == 0) return RunRecoverCommand(argc - 2, argv + 2);

    CatchEndingSignals();
    OnEndingSignal = EndWithEditedMap;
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
    const char* note = std::getenv("MAPEDITOR_KEPT_NOTE");
    SetUnsavedCopies(EditorCopiesFolder(), note != nullptr && note[0] == '/' ? note : "");
    MarkWorkSaved(editedMap, nullptr);
    editedMapSoFar = &editedMap;
    RunMainLoop(editedMap);
    if (endingSignal != 0) EndForSignal(&editedMap);

    KeepUnsavedWork(editedMap);
    FreeArtwork();
    std::atexit(SDL_Quit);
    return 0;
}
