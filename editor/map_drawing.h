// Paints the visible part of the map into the top 800 x 400 pixels.
#pragma once

#include <SDL.h>

#include "editor/editor_state.h"
#include "map/map_model.h"

void DrawMap(const Map& map);
void DrawCell(const Map& map, CellPos p, Layer layer);
// The terrain tile that shows a height; out-of-range heights get the nearest.
int TerrainTileIndex(int height);
// The player colour of an owner, mapped into `format`.
Uint32 PlayerColour(const SDL_PixelFormat* format, int owner);
