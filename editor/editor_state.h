// SPDX-License-Identifier: MIT
// The editor's global state: the artwork, the view, the cursor and the flags
// through which the front-end pieces hand work to each other.
#pragma once

#include <SDL.h>

#include "artwork/colours.h"
#include "artwork/tiles.h"
#include "drawing/map_drawing.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "map/brushes.h"
#include "map/map_model.h"

// Artwork, loaded once at start-up; terrainTiles by the indexes of artwork/tiles.h.
extern SDL_Surface* introImage;
extern SDL_Surface* guiImage;
extern SDL_Surface* posrectImage;
extern SDL_Surface* terrainTiles[terrainTileCount];
extern int playerColours[playerColourCount][3];  // red, green, blue per player id
extern const char* brushNames[3];
extern Font* uiFont;
// The territory and landing-site markers recoloured so far.
extern MarkerCache markerCache;
// On by default; off, every marker is recoloured anew at each draw.
extern bool cacheMarkers;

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
