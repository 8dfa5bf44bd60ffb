// SPDX-License-Identifier: MIT
#include "drawing/map_drawing.h"

#include <algorithm>
#include <vector>

#include "artwork/tiles.h"
#include "gfx/pixels.h"
#include "gfx/surface.h"

namespace {

// The marker tile recoloured for the owner; null when the tile is missing
// or the copy cannot be made. `owned` says whether the caller frees it.
SDL_Surface* OwnerMarker(const MapArtwork& art, int tileIndex, int owner, bool& owned) {
    SDL_Surface* tile = art.tiles[tileIndex];
    owned = false;
    if (tile == nullptr) return nullptr;
    const Uint32 colour = PlayerColour(tile->format, owner, art.colours);
    if (art.markers == nullptr) {
        owned = true;
        return ReplaceColour(tile, colour);
    }
    std::vector<CachedMarker>& kept = art.markers->markers;
    for (const CachedMarker& m : kept) {
        if (m.tileIndex == tileIndex && m.colour == colour && m.source == tile) return m.image;
    }
    SDL_Surface* image = ReplaceColour(tile, colour);
    if (image == nullptr) return nullptr;
    kept.push_back(CachedMarker{tileIndex, colour, tile, image});
    return image;
}

}  // namespace

void ReleaseMarkers(MarkerCache& cache) {
    for (const CachedMarker& m : cache.markers) SDL_FreeSurface(m.image);
    cache.markers.clear();
}

int TerrainTileIndex(int height) { return LevelIndex(height); }

Uint32 PlayerColour(const SDL_PixelFormat* format, int owner, const int colours[playerColourCount][3]) {
    const RgbColour rgb = OwnerColour(owner, colours);
    // SDL 1.2 takes a non-const format.
    return SDL_MapRGB(const_cast<SDL_PixelFormat*>(format), rgb.r, rgb.g, rgb.b);
}

void DrawCellOnto(SDL_Surface* target, const Map& map, GridSize grid, const MapView& view, const MapArtwork& art,
                  CellPos p, Layer layer) {
    SDL_Surface* const* tiles = art.tiles;
    const int cornerX = TileCornerX(view, p.x);
    const int cornerY = TileCornerY(view, p.y);
    const bool borderRow = p.y == -1;

    // The cell shown here: view columns repeat the map's columns, so narrow
    // maps fill the view too. Nothing outside `cells` is ever touched.
    const Cell* cell = nullptr;
    int cellX = p.x;
    if (!borderRow && grid.width != 0) {
        cellX = WrapColumn(p.x, grid.width);
        if (IsValidPos(grid, cellX, p.y)) {
            const size_t index = CellIndexAt(grid, cellX, p.y);
            if (index < map.cells.size()) cell = &map.cells[index];
        }
    }

    SDL_Surface* image = nullptr;
    bool owned = false;
    switch (layer) {
        case LayerTerrain:
            if (borderRow)
                image = tiles[borderTile];
            else if (cell != nullptr)
                image = tiles[TerrainTileIndex(cell->height)];
            break;
        case LayerTerritory:
            if (cell != nullptr && (cell->owner & 0xFF) != 0) image = OwnerMarker(art, territoryTile, cell->owner, owned);
            break;
        case LayerLandingSites:
            if (cell != nullptr && cell->landingSite) image = OwnerMarker(art, landingSiteTile, cell->owner, owned);
            break;
        case LayerGrid:
            if (view.grid && (borderRow || cell != nullptr)) image = tiles[gridTile];
            break;
        default:
            break;
    }
    if (image != nullptr) {
        BlitOnto(target, image, cornerX, cornerY);
        if (owned) SDL_FreeSurface(image);
    }

    // Drawn in every layer pass, so the cursor stays on top of its own cell.
    if (cell != nullptr && SamePos(CellPos{int16_t(cellX), p.y}, view.cursor) && tiles[cursorTile] != nullptr)
        BlitOnto(target, tiles[cursorTile], cornerX, cornerY);
}

void DrawMapView(const Map& map, GridSize grid, const MapView& view, const MapArtwork& art, SDL_Surface* target) {
    for (int layer = LayerTerrain; layer <= LayerGrid; ++layer) {
        ScanVisible(view, grid, -1, [&](CellPos p) {
            DrawCellOnto(target, map, grid, view, art, p, Layer(layer));
            return false;
        });
    }
}
