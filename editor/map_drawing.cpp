#include "editor/map_drawing.h"

#include <algorithm>

#include "editor/view.h"
#include "map/brushes.h"
#include "gfx/pixels.h"
#include "gfx/surface.h"

namespace {

// Owners beyond the colour table (maps of more than 32 players, or odd files)
// all share one neutral grey, so they read as "some other player" instead of
// borrowing the colour of a real one.
constexpr Uint8 unknownOwnerGrey = 128;

SDL_Surface* Tile(int index) { return terrainTiles[index]; }

// A recoloured copy of a marker tile in the owner's colour; null when the
// tile is missing or the copy cannot be made.
SDL_Surface* OwnerMarker(int tileIndex, int owner) {
    SDL_Surface* tile = Tile(tileIndex);
    if (tile == nullptr) return nullptr;
    return ReplaceColour(tile, PlayerColour(tile->format, owner));
}

}  // namespace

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

void DrawCell(const Map& map, CellPos p, Layer layer) {
    const int cornerX = TileCornerX(p.x);
    const int cornerY = TileCornerY(p.y);
    const bool borderRow = p.y == -1;

    // The cell shown here: view columns repeat the map's columns, so narrow
    // maps fill the view too. Nothing outside `cells` is ever touched.
    const Cell* cell = nullptr;
    CellPos cellPos = p;
    if (!borderRow && mapWidth != 0) {
        cellPos.x = int16_t(ViewColumnToMap(p.x));
        if (IsValidPos(cellPos)) {
            const size_t index = CellIndex(cellPos);
            if (index < map.cells.size()) cell = &map.cells[index];
        }
    }

    SDL_Surface* image = nullptr;
    bool recoloured = false;
    switch (layer) {
        case LayerTerrain:
            if (borderRow)
                image = Tile(borderTile);
            else if (cell != nullptr)
                image = Tile(TerrainTileIndex(cell->height));
            break;
        case LayerTerritory:
            if (cell != nullptr && (cell->owner & 0xFF) != 0) {
                image = OwnerMarker(territoryTile, cell->owner);
                recoloured = true;
            }
            break;
        case LayerLandingSites:
            if (cell != nullptr && cell->landingSite) {
                image = OwnerMarker(landingSiteTile, cell->owner);
                recoloured = true;
            }
            break;
        case LayerGrid:
            if (showGrid && (borderRow || cell != nullptr)) image = Tile(gridTile);
            break;
        default:
            break;
    }
    if (image != nullptr) {
        BlitAt(image, cornerX, cornerY);
        if (recoloured) SDL_FreeSurface(image);
    }

    // Drawn in every layer pass, so the cursor stays on top of its own cell.
    if (cell != nullptr && SamePos(cellPos, cursor) && Tile(cursorTile) != nullptr)
        BlitAt(Tile(cursorTile), cornerX, cornerY);
}

void DrawMap(const Map& map) {
    WrapCursor();
    const int w = mapWidth;
    const int h = mapHeight;
    // Only the columns and rows IsVisible can accept are walked; the order
    // (column by column, each from the top) is the one the picture needs.
    const int firstX = std::max(-25, viewX - 1);
    const int lastX = std::min(w - 1, viewX + viewColumns);
    const int firstY = std::max(-1, viewY - 1);
    const int lastY = std::min(h - 1, viewY + viewRows);
    for (int layer = LayerTerrain; layer <= LayerGrid; ++layer) {
        for (int x = firstX; x <= lastX; ++x) {
            for (int y = firstY; y <= lastY; ++y) {
                if ((x + y) & 1) continue;
                const CellPos p{int16_t(x), int16_t(y)};
                if (!IsVisible(p)) continue;
                DrawCell(map, p, Layer(layer));
            }
        }
    }
    viewDrawn = true;
}
