#include "maptool/headless_drawing.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "editor/editor_state.h"
#include "editor/startup.h"
#include "map/safe_file.h"

bool StartHeadlessDrawing(const char* assetDir, std::string& error) {
    // A missing folder is named as such, not as its first missing picture.
    const std::string what = std::string("Cannot open the artwork folder ") + assetDir;
    struct stat folder;
    if (stat(assetDir, &folder) != 0) {
        error = Reason(what.c_str(), errno);
        return false;
    }
    if (!S_ISDIR(folder.st_mode)) {
        error = Reason(what.c_str(), ENOTDIR);
        return false;
    }
    // Headless whatever the environment says, so it runs where no display is.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The video mode fixes the display format the artwork is converted to.
    if (!StartVideo(SDL_SWSURFACE, error)) return false;
    if (!LoadArtwork(assetDir, error)) {
        error = std::string("In the artwork folder ") + assetDir + ": " + error;
        StopHeadlessDrawing();
        return false;
    }
    LoadPlayerColours(assetDir);
    return true;
}

void StopHeadlessDrawing() {
    FreeArtwork();
    if (introImage != nullptr) SDL_FreeSurface(introImage);
    introImage = nullptr;
    screen = nullptr;
    SDL_Quit();
}
