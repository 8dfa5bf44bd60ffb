#include "editor/startup.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "editor/editor_state.h"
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

SDL_Surface* LoadArtworkPicture(const char* fileName, std::string& error) {
    SDL_Surface* picture = LoadPicture(fileName);
    if (picture == nullptr) {
        error = std::string("Unable to load ") + fileName + ": " + IMG_GetError();
    }
    return picture;
}

}  // namespace

void InitEditor() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::printf("Unable to init SDL: %s\n", SDL_GetError());
        std::exit(1);
    }
    screen = SDL_SetVideoMode(screenWidth, screenHeight, screenDepth, SDL_FULLSCREEN);
    if (screen == nullptr) {
        std::printf("Unable to set 800x600 video: %s\n", SDL_GetError());
        std::fflush(stdout);
        SDL_Quit();
        std::exit(1);
    }
    brushNames[BrushAltitude] = "Altitude";
    brushNames[BrushTerritory] = "Territory";
    brushNames[BrushLandingSites] = "Landing Sites";
    std::string error;
    if (!LoadArtwork(error)) {
        std::printf("%s\n", error.c_str());
        AbortStartUp();
    }
    LoadPlayerColours();
    uiFont = LoadFont("font", 1.0f, 1.0f, 1.0f, 1.0f, &error);
    if (uiFont == nullptr) {
        std::printf("Unable to load the font: %s\n", error.c_str());
        AbortStartUp();
    }
}

bool LoadArtwork(std::string& error) {
    introImage = LoadArtworkPicture("intro.png", error);
    if (introImage == nullptr) return false;
    guiImage = LoadArtworkPicture("GUI.png", error);
    if (guiImage == nullptr) return false;
    posrectImage = LoadArtworkPicture("posrect.png", error);
    if (posrectImage == nullptr) return false;
    SetMagentaKey(guiImage);
    SetMagentaKey(posrectImage);
    for (int i = 0; i < terrainTileCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "terrain/%d.png", i);
        terrainTiles[i] = LoadArtworkPicture(name, error);
        if (terrainTiles[i] == nullptr) return false;
        SetMagentaKey(terrainTiles[i]);
    }
    return true;
}

void LoadPlayerColours() {
    // Once a read fails (missing file, too few numbers, a word) the stream
    // stays failed, so every later entry keeps its value: black at start.
    std::ifstream in("PColors.txt");
    for (int player = 0; player < playerColourCount; ++player) {
        for (int component = 0; component < 3; ++component) {
            int value;
            if (in >> value) {
                playerColours[player][component] = value;
            }
        }
    }
}

void FreeArtwork() {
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
