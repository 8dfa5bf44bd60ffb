// SPDX-License-Identifier: MIT
// The map's drawing without a display: SDL on its dummy video driver and the
// terrain tiles and player colours loaded from an artwork folder, which is
// all the tool's pictures need.
#pragma once

#include <SDL.h>

#include <string>

#include "artwork/colours.h"
#include "artwork/tiles.h"
#include "drawing/map_drawing.h"

struct HeadlessDrawing {
    SDL_Surface* tiles[terrainTileCount] = {};
    int colours[playerColourCount][3] = {};  // black where PColors.txt says nothing
    MarkerCache markers;
};

// False with a one-line reason when SDL cannot start or the tiles in
// `assetDir` cannot be loaded; everything started is stopped again then.
bool StartHeadlessDrawing(const char* assetDir, HeadlessDrawing& drawing, std::string& error);
void StopHeadlessDrawing(HeadlessDrawing& drawing);
// What the drawing is handed.
MapArtwork ArtworkOf(HeadlessDrawing& drawing);
