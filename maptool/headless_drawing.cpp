#include "maptool/headless_drawing.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "editor/editor_state.h"
#include "editor/screen_layout.h"
#include "editor/startup.h"
#include "gfx/surface.h"

namespace {

std::string Reason(const std::string& what, int errorNumber) { return what + ": " + std::strerror(errorNumber); }

// The editor loads its artwork by names relative to the current folder; the
// folder is changed only for the load, so the user's own paths keep meaning
// what they meant.
bool LoadArtworkFrom(const char* assetDir, std::string& error) {
    const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0) {
        error = Reason("Cannot open the current folder", errno);
        return false;
    }
    bool loaded = false;
    if (chdir(assetDir) != 0) {
        error = Reason(std::string("Cannot open the artwork folder ") + assetDir, errno);
    } else {
        loaded = LoadArtwork(error);
        if (loaded) LoadPlayerColours();
        if (!loaded) error = std::string("In the artwork folder ") + assetDir + ": " + error;
        if (fchdir(here) != 0 && loaded) {
            error = Reason("Cannot return to the current folder", errno);
            loaded = false;
        }
    }
    close(here);
    return loaded;
}

}  // namespace

bool StartHeadlessDrawing(const char* assetDir, std::string& error) {
    // Headless whatever the environment says, so it runs where no display is.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        error = std::string("Unable to init SDL: ") + SDL_GetError();
        return false;
    }
    // The video mode fixes the display format the artwork is converted to.
    screen = SDL_SetVideoMode(screenWidth, screenHeight, screenDepth, SDL_SWSURFACE);
    if (screen == nullptr) {
        error = std::string("Unable to set 800x600 video: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    if (!LoadArtworkFrom(assetDir, error)) {
        StopHeadlessDrawing();
        return false;
    }
    return true;
}

void StopHeadlessDrawing() {
    FreeArtwork();
    if (introImage != nullptr) SDL_FreeSurface(introImage);
    introImage = nullptr;
    screen = nullptr;
    SDL_Quit();
}
