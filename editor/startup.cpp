// SPDX-License-Identifier: MIT
#include "editor/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "artwork/artwork_files.h"
#include "artwork/screen_layout.h"
#include "drawing/artwork_loading.h"
#include "editor/editor_state.h"
#include "gfx/font.h"
#include "gfx/surface.h"

namespace {

// Ends a start-up that failed after the video mode was set: nothing loaded
// so far may leak, and the display must be given back.
[[noreturn]] void AbortStartUp() {
    // FreeArtwork leaves introImage alone, so it is released here on its own.
    FreeArtwork();
    if (introImage != nullptr) {
        SDL_FreeSurface(introImage);
        introImage = nullptr;
    }
    std::fflush(stdout);
    StopVideo();
    std::exit(1);
}

}  // namespace

// The layout's 800 x 600 x 32 mode, passed on to the general StartVideo.
bool StartVideo(Uint32 flags, std::string& error) {
    return StartVideo(screenWidth, screenHeight, screenDepth, flags, error);
}

void FillBrushNames() {
    brushNames[BrushAltitude] = "Altitude";
    brushNames[BrushTerritory] = "Territory";
    brushNames[BrushLandingSites] = "Landing Sites";
}

void InitEditor() {
    std::string error;
    // Nothing is loaded yet, so a video failure exits straight away, without AbortStartUp.
    if (!StartVideo(SDL_FULLSCREEN, error)) {
        std::printf("%s\n", error.c_str());
        std::fflush(stdout);
        std::exit(1);
    }
    FillBrushNames();
    if (!LoadArtwork(".", error)) {
        std::printf("%s\n", error.c_str());
        AbortStartUp();
    }
    // Not checked: colours that cannot be read leave start-up going.
    LoadPlayerColours(".");
    uiFont = LoadEditorFont(".", error);
    if (uiFont == nullptr) {
        std::printf("%s\n", error.c_str());
        AbortStartUp();
    }
}

// Loading stops at the first picture that fails. The ones already loaded stay in their globals for
// AbortStartUp to free. The magenta keys are set only once all three pictures exist. The terrain
// tiles come last.
bool LoadArtwork(const char* dir, std::string& error) {
    introImage = LoadArtworkPicture(dir, introFile, error);
    if (introImage == nullptr) return false;
    guiImage = LoadArtworkPicture(dir, guiFile, error);
    if (guiImage == nullptr) return false;
    posrectImage = LoadArtworkPicture(dir, posrectFile, error);
    if (posrectImage == nullptr) return false;
    SetMagentaKey(guiImage);
    SetMagentaKey(posrectImage);
    return LoadTerrainTiles(dir, terrainTiles, error);
}

void LoadPlayerColours(const char* dir) { ReadPlayerColours(dir, playerColours); }

Font* LoadEditorFont(const char* dir, std::string& error) {
    std::string reason;
    Font* font = LoadFont(ArtworkPath(dir, fontFolder).c_str(), 1.0f, 1.0f, 1.0f, 1.0f, &reason);
    if (font == nullptr) error = "Unable to load the font: " + reason;
    return font;
}

// Each pointer is nulled after it is freed, so a later call skips it. The marker cache goes with
// the terrain tiles it was made from.
void FreeArtwork() {
    FreeTerrainTiles(terrainTiles, markerCache);
    if (guiImage != nullptr) SDL_FreeSurface(guiImage);
    guiImage = nullptr;
    if (posrectImage != nullptr) SDL_FreeSurface(posrectImage);
    posrectImage = nullptr;
    if (uiFont != nullptr) FreeFont(uiFont);
    uiFont = nullptr;
}

// Looks only in the working directory, where InitEditor loads its artwork from.
bool IsEditorArtwork(const char* name) { return IsArtworkFile(name, "."); }
