// SPDX-License-Identifier: MIT
#include "headless/headless_drawing.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "artwork/screen_layout.h"
#include "drawing/artwork_loading.h"
#include "files/safe_file.h"
#include "gfx/surface.h"

bool StartHeadlessDrawing(const char* assetDir, HeadlessDrawing& drawing, std::string& error) {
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
    // The video mode fixes the display format the artwork is converted to:
    // the editor's, so the pictures match its screen.
    if (!StartVideo(screenWidth, screenHeight, screenDepth, SDL_SWSURFACE, error)) return false;
    if (!LoadTerrainTiles(assetDir, drawing.tiles, error)) {
        error = std::string("In the artwork folder ") + assetDir + ": " + error;
        StopHeadlessDrawing(drawing);
        return false;
    }
    ReadPlayerColours(assetDir, drawing.colours);
    return true;
}

void StopHeadlessDrawing(HeadlessDrawing& drawing) {
    FreeTerrainTiles(drawing.tiles, drawing.markers);
    StopVideo();
}

MapArtwork ArtworkOf(HeadlessDrawing& drawing) { return MapArtwork{drawing.tiles, drawing.colours, &drawing.markers}; }
