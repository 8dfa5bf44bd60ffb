// SPDX-License-Identifier: MIT
// The artwork's pictures loaded from its folder for drawing: converted to
// the display format, so the video mode must be set first.
#pragma once

#include <SDL.h>

#include <string>

#include "artwork/tiles.h"
#include "drawing/map_drawing.h"

// The picture `name` of the artwork folder `dir`; null with "Unable to load
// <name>: <reason>" (the file named within the folder) when it cannot be
// loaded.
SDL_Surface* LoadArtworkPicture(const char* dir, const std::string& name, std::string& error);
// The terrain tiles of `dir`, magenta keyed; false with the line to show for
// the first that cannot be loaded. Those loaded stay in `tiles` either way.
bool LoadTerrainTiles(const char* dir, SDL_Surface* tiles[terrainTileCount], std::string& error);
// Frees the markers made from the tiles, then the tiles, and nulls them.
void FreeTerrainTiles(SDL_Surface* tiles[terrainTileCount], MarkerCache& markers);
