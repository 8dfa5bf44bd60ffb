#include "editor/startup.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "editor/editor_state.h"
#include "editor/map_drawing.h"
#include "editor/screen_layout.h"
#include "gfx/font.h"
#include "gfx/surface.h"

namespace {

// Ends a start-up that failed after the video mode was set: nothing loaded
// so far may leak, and the display must be given back.
[[noreturn]] void AbortStartUp() {
    FreeArtwork();
    if (introImage != nullptr) {
        SDL_FreeSurface(introImage);
        introImage = nullptr;
    }
    std::fflush(stdout);
    SDL_Quit();
    std::exit(1);
}

// A file of the artwork folder; the working directory's are named as they are.
std::string ArtworkPath(const char* dir, const std::string& name) {
    return std::string(dir) == "." ? name : std::string(dir) + "/" + name;
}

SDL_Surface* LoadArtworkPicture(const char* dir, const std::string& name, std::string& error) {
    SDL_Surface* picture = LoadPicture(ArtworkPath(dir, name).c_str());
    if (picture == nullptr) {
        error = "Unable to load " + name + ": " + IMG_GetError();
    }
    return picture;
}

}  // namespace

bool StartVideo(Uint32 flags, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        error = std::string("Unable to init SDL: ") + SDL_GetError();
        return false;
    }
    screen = SDL_SetVideoMode(screenWidth, screenHeight, screenDepth, flags);
    if (screen == nullptr) {
        error = std::string("Unable to set 800x600 video: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    return true;
}

void FillBrushNames() {
    brushNames[BrushAltitude] = "Altitude";
    brushNames[BrushTerritory] = "Territory";
    brushNames[BrushLandingSites] = "Landing Sites";
}

void InitEditor() {
    std::string error;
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
    LoadPlayerColours(".");
    uiFont = LoadEditorFont(".", error);
    if (uiFont == nullptr) {
        std::printf("%s\n", error.c_str());
        AbortStartUp();
    }
}

bool LoadArtwork(const char* dir, std::string& error) {
    introImage = LoadArtworkPicture(dir, "intro.png", error);
    if (introImage == nullptr) return false;
    guiImage = LoadArtworkPicture(dir, "GUI.png", error);
    if (guiImage == nullptr) return false;
    posrectImage = LoadArtworkPicture(dir, "posrect.png", error);
    if (posrectImage == nullptr) return false;
    SetMagentaKey(guiImage);
    SetMagentaKey(posrectImage);
    for (int i = 0; i < terrainTileCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "terrain/%d.png", i);
        terrainTiles[i] = LoadArtworkPicture(dir, name, error);
        if (terrainTiles[i] == nullptr) return false;
        SetMagentaKey(terrainTiles[i]);
    }
    return true;
}

void LoadPlayerColours(const char* dir) { ReadPlayerColours(dir, playerColours); }

void ReadPlayerColours(const char* dir, int colours[playerColourCount][3]) {
    // Once a read fails (missing file, too few numbers, a word) the stream
    // stays failed, so every later entry keeps its value: black at start.
    std::ifstream in(ArtworkPath(dir, "PColors.txt"));
    for (int player = 0; player < playerColourCount; ++player) {
        for (int component = 0; component < 3; ++component) {
            int value;
            if (in >> value) {
                colours[player][component] = value;
            }
        }
    }
}

Font* LoadEditorFont(const char* dir, std::string& error) {
    std::string reason;
    Font* font = LoadFont(ArtworkPath(dir, "font").c_str(), 1.0f, 1.0f, 1.0f, 1.0f, &reason);
    if (font == nullptr) error = "Unable to load the font: " + reason;
    return font;
}

void FreeArtwork() {
    ReleaseMarkers();
    for (SDL_Surface*& tile : terrainTiles) {
        if (tile != nullptr) SDL_FreeSurface(tile);
        tile = nullptr;
    }
    if (guiImage != nullptr) SDL_FreeSurface(guiImage);
    guiImage = nullptr;
    if (posrectImage != nullptr) SDL_FreeSurface(posrectImage);
    posrectImage = nullptr;
    if (uiFont != nullptr) FreeFont(uiFont);
    uiFont = nullptr;
}
