// SPDX-License-Identifier: MIT
#include "editor/editor_state.h"

SDL_Surface* introImage = nullptr;
SDL_Surface* guiImage = nullptr;
SDL_Surface* posrectImage = nullptr;
// Zero-initialised, so FreeTerrainTiles can run even over tiles that never loaded, because it
// skips null entries.
SDL_Surface* terrainTiles[terrainTileCount] = {};
int playerColours[playerColourCount][3] = {};
const char* brushNames[3] = {};
Font* uiFont = nullptr;
MarkerCache markerCache;
bool cacheMarkers = true;

int viewX = 0;
int viewY = 0;
CellPos cursor{0, 0};
uint8_t currentBrush = BrushAltitude;
uint8_t currentPlayer = 0;
bool viewDrawn = false;
CellPos lastClick{0, 0};
bool buttonReleased = false;
bool showGrid = false;
bool cursorMoved = false;
bool viewScrolled = false;
bool quitRequested = false;
// The pointer is taken to be at 400, 300 until the first event records its real position.
int mouseX = 400;
int mouseY = 300;
