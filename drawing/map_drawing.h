// SPDX-License-Identifier: MIT
// Paints a view of a map: the terrain, territory, landing-site and grid
// layers and the cursor, with the artwork it is handed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "artwork/colours.h"
#include "drawing/view_geometry.h"
#include "map/map_model.h"

enum Layer : uint8_t {
    LayerTerrain = 0,
    LayerTerritory = 1,
    LayerLandingSites = 2,
    LayerGrid = 3,
};

// Recoloured marker tiles, made once per (tile, colour) and kept: a frame
// draws thousands of markers in a few dozen colours.
struct CachedMarker {
    int tileIndex;
    Uint32 colour;
    SDL_Surface* source;  // the tile it was made from
    SDL_Surface* image;
};
struct MarkerCache {
    std::vector<CachedMarker> markers;
};
// Frees every kept marker; due before the tiles they were made from go.
void ReleaseMarkers(MarkerCache& cache);

// What a drawing of the map is handed: the terrain tiles (display format,
// magenta keyed; a missing one draws nothing), the player colour table and,
// when markers are to be kept between draws, a cache for them.
struct MapArtwork {
    SDL_Surface* const* tiles;  // terrainTileCount of them
    const int (*colours)[3];    // playerColourCount entries
    MarkerCache* markers;       // null: every marker is recoloured anew
};

// `view` of a map of size `grid` onto `target`, whose top-left shows the
// view's origin. Changes nothing but target's pixels (and the cache).
void DrawMapView(const Map& map, GridSize grid, const MapView& view, const MapArtwork& art, SDL_Surface* target);
void DrawCellOnto(SDL_Surface* target, const Map& map, GridSize grid, const MapView& view, const MapArtwork& art,
                  CellPos p, Layer layer);

// The terrain tile that shows a height; out-of-range heights get the nearest.
int TerrainTileIndex(int height);
// The player colour of an owner, mapped into `format`.
Uint32 PlayerColour(const SDL_PixelFormat* format, int owner, const int colours[playerColourCount][3]);
