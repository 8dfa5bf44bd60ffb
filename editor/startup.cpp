#include "editor/startup.h"

#include <SDL_image.h>
#include <sys/stat.h>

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

constexpr const char* introFile = "intro.png";
constexpr const char* guiFile = "GUI.png";
constexpr const char* posrectFile = "posrect.png";
constexpr const char* terrainFilePattern = "terrain/%d.png";
constexpr const char* playerColoursFile = "PColors.txt";
constexpr const char* fontFolder = "font";

std::string TerrainFile(int index) {
    char name[16];
    std::snprintf(name, sizeof name, terrainFilePattern, index);
    return name;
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
    return StartVideo(screenWidth, screenHeight, screenDepth, flags, error);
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
    introImage = LoadArtworkPicture(dir, introFile, error);
    if (introImage == nullptr) return false;
    guiImage = LoadArtworkPicture(dir, guiFile, error);
    if (guiImage == nullptr) return false;
    posrectImage = LoadArtworkPicture(dir, posrectFile, error);
    if (posrectImage == nullptr) return false;
    SetMagentaKey(guiImage);
    SetMagentaKey(posrectImage);
    for (int i = 0; i < terrainTileCount; ++i) {
        terrainTiles[i] = LoadArtworkPicture(dir, TerrainFile(i), error);
        if (terrainTiles[i] == nullptr) return false;
        SetMagentaKey(terrainTiles[i]);
    }
    return true;
}

void LoadPlayerColours(const char* dir) { ReadPlayerColours(dir, playerColours); }

void ReadPlayerColours(const char* dir, int colours[playerColourCount][3]) {
    // Once a read fails (missing file, too few numbers, a word) the stream
    // stays failed, so every later entry keeps its value: black at start.
    std::ifstream in(ArtworkPath(dir, playerColoursFile));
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
    Font* font = LoadFont(ArtworkPath(dir, fontFolder).c_str(), 1.0f, 1.0f, 1.0f, 1.0f, &reason);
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

std::vector<std::string> ArtworkFileNames() {
    std::vector<std::string> names = {introFile, guiFile, posrectFile};
    for (int i = 0; i < terrainTileCount; ++i) names.push_back(TerrainFile(i));
    names.push_back(playerColoursFile);
    for (const char* file : {fontIniFile, fontRawFile, fontDatFile}) names.push_back(std::string(fontFolder) + "/" + file);
    return names;
}

bool IsEditorArtwork(const char* name) {
    const std::vector<std::string> artwork = ArtworkFileNames();
    for (const std::string& file : artwork) {
        if (file == name) return true;
    }
    // Another name for the same file: a link, as in a folder whose artwork
    // is linked to an installed copy.
    struct stat target;
    if (stat(name, &target) != 0) return false;
    for (const std::string& file : artwork) {
        struct stat own;
        if (stat(file.c_str(), &own) == 0 && own.st_dev == target.st_dev && own.st_ino == target.st_ino) return true;
    }
    return false;
}
