// The editor's global state: the artwork, the view, the cursor and the flags
// through which the front-end pieces hand work to each other.
#pragma once

#include <SDL.h>

#include "gfx/font.h"
#include "gfx/surface.h"
#include "map/brushes.h"
#include "map/map_model.h"

enum Layer : uint8_t {
    LayerTerrain = 0,
    LayerTerritory = 1,
    LayerLandingSites = 2,
    LayerGrid = 3,
};

// Meaning of the terrainTiles indexes.
constexpr int terrainTileCount = 14;
constexpr int borderTile = 9;
constexpr int cursorTile = 10;
constexpr int territoryTile = 11;
constexpr int gridTile = 12;
constexpr int landingSiteTile = 13;

constexpr int playerColourCount = 32;
// Owners beyond the colour table (maps of more than 32 players, or odd files)
// all share one neutral grey, so they read as "some other player" instead of
// borrowing the colour of a real one.
constexpr Uint8 unknownOwnerGrey = 128;

// Artwork, loaded once at start-up.
extern SDL_Surface* introImage;
extern SDL_Surface* guiImage;
extern SDL_Surface* posrectImage;
extern SDL_Surface* terrainTiles[terrainTileCount];
extern int playerColours[playerColourCount][3];  // red, green, blue per player id
extern const char* brushNames[3];
extern Font* uiFont;

// View and input state.
extern int viewX;               // grid x of the view's left column
extern int viewY;               // grid y of the view's top row
extern CellPos cursor;          // the cell the brush acts on
extern uint8_t currentBrush;    // a Brush
extern uint8_t currentPlayer;   // 0 .. playerCount; what the Territory brush writes
extern bool viewDrawn;          // the screen shows the current state
extern CellPos lastClick;
extern bool buttonReleased;     // the click latch: no button held since the last click
extern bool showGrid;
extern bool cursorMoved;
extern bool viewScrolled;
extern bool quitRequested;
extern int mouseX;              // pointer position recorded after every event
extern int mouseY;
