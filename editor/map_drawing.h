// Paints the visible part of the map into the top 800 x 400 pixels.
#pragma once

#include <SDL.h>

#include "editor/editor_state.h"
#include "editor/view.h"
#include "map/map_model.h"

// The editor's: wraps the cursor, draws the current view of the current map
// onto the screen and marks the view drawn.
void DrawMap(const Map& map);
void DrawCell(const Map& map, CellPos p, Layer layer);

// The drawing itself: `view` of a map of size `grid` onto `target`, whose
// top-left shows the view's origin. Changes nothing but target's pixels.
void DrawMapView(const Map& map, GridSize grid, const MapView& view, SDL_Surface* target);
void DrawCellOnto(SDL_Surface* target, const Map& map, GridSize grid, const MapView& view, CellPos p, Layer layer);

// The terrain tile that shows a height; out-of-range heights get the nearest.
int TerrainTileIndex(int height);
// The player colour of an owner, mapped into `format`.
Uint32 PlayerColour(const SDL_PixelFormat* format, int owner);

// Recoloured marker tiles are made once per (tile, colour) and kept until
// the artwork is released; ReleaseMarkers frees them (FreeArtwork calls it).
void ReleaseMarkers();
// On by default; off, every marker is recoloured anew at each draw.
extern bool cacheMarkers;
