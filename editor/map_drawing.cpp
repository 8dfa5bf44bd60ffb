#include "editor/map_drawing.h"

#include <algorithm>
#include <vector>

#include "gfx/pixels.h"
#include "gfx/surface.h"

bool cacheMarkers = true;

namespace {

SDL_Surface* Tile(int index) { return terrainTiles[index]; }

struct CachedMarker {
    int tileIndex;
    Uint32 colour;
    SDL_Surface* source;  // the tile it was made from
    SDL_Surface* image;
};

// A frame draws thousands of markers in a few dozen colours: recolouring
// each one anew took over a third of a busy frame.
std::vector<CachedMarker> markerCache;

// The marker tile recoloured for the owner; null when the tile is missing
// or the copy cannot be made. `owned` says whether the caller frees it.
SDL_Surface* OwnerMarker(int tileIndex, int owner, bool& owned) {
    SDL_Surface* tile = Tile(tileIndex);
    owned = false;
    if (tile == nullptr) return nullptr;
    const Uint32 colour = PlayerColour(tile->format, owner);
    if (!cacheMarkers) {
        owned = true;
        return ReplaceColour(tile, colour);
    }
    for (const CachedMarker& m : markerCache) {
        if (m.tileIndex == tileIndex && m.colour == colour && m.source == tile) return m.image;
    }
    SDL_Surface* image = ReplaceColour(tile, colour);
    if (image == nullptr) return nullptr;
    // A kept marker is only ever blitted, never read pixel by pixel, so its
    // transparent runs can be encoded once: its blits then skip them whole.
    if (image->flags & SDL_SRCCOLORKEY) SDL_SetColorKey(image, SDL_SRCCOLORKEY | SDL_RLEACCEL, image->format->colorkey);
    markerCache.push_back(CachedMarker{tileIndex, colour, tile, image});
    return image;
}

}  // namespace

void ReleaseMarkers() {
    for (const CachedMarker& m : markerCache) SDL_FreeSurface(m.image);
    markerCache.clear();
}

int TerrainTileIndex(int height) {
    return std::clamp<int>(height, lowestHeight, highestHeight) - lowestHeight;
}

Uint32 PlayerColour(const SDL_PixelFormat* format, int owner) {
    const int id = owner & 0xFF;
    // SDL 1.2 takes a non-const format.
    SDL_PixelFormat* f = const_cast<SDL_PixelFormat*>(format);
    if (id >= playerColourCount) return SDL_MapRGB(f, unknownOwnerGrey, unknownOwnerGrey, unknownOwnerGrey);
    const int* rgb = playerColours[id];
    return SDL_MapRGB(f, Uint8(rgb[0] & 0xFF), Uint8(rgb[1] & 0xFF), Uint8(rgb[2] & 0xFF));
}

void DrawCellOnto(SDL_Surface* target, const Map& map, GridSize grid, const MapView& view, CellPos p, Layer layer) {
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
                image = Tile(borderTile);
            else if (cell != nullptr)
                image = Tile(TerrainTileIndex(cell->height));
            break;
        case LayerTerritory:
            if (cell != nullptr && (cell->owner & 0xFF) != 0) image = OwnerMarker(territoryTile, cell->owner, owned);
            break;
        case LayerLandingSites:
            if (cell != nullptr && cell->landingSite) image = OwnerMarker(landingSiteTile, cell->owner, owned);
            break;
        case LayerGrid:
            if (view.grid && (borderRow || cell != nullptr)) image = Tile(gridTile);
            break;
        default:
            break;
    }
    if (image != nullptr) {
        BlitOnto(target, image, cornerX, cornerY);
        if (owned) SDL_FreeSurface(image);
    }

    // Drawn in every layer pass, so the cursor stays on top of its own cell.
    if (cell != nullptr && SamePos(CellPos{int16_t(cellX), p.y}, view.cursor) && Tile(cursorTile) != nullptr)
        BlitOnto(target, Tile(cursorTile), cornerX, cornerY);
}

void DrawCell(const Map& map, CellPos p, Layer layer) {
    DrawCellOnto(screen, map, CurrentGrid(), CurrentView(), p, layer);
}

void DrawMapView(const Map& map, GridSize grid, const MapView& view, SDL_Surface* target) {
    for (int layer = LayerTerrain; layer <= LayerGrid; ++layer) {
        ScanVisible(view, grid, -1, [&](CellPos p) {
            DrawCellOnto(target, map, grid, view, p, Layer(layer));
            return false;
        });
    }
}

void DrawMap(const Map& map) {
    WrapCursor();
    DrawMapView(map, CurrentGrid(), CurrentView(), screen);
    viewDrawn = true;
}
