// SPDX-License-Identifier: MIT
#include "drawing/minimap.h"

#include <algorithm>

#include "artwork/screen_layout.h"
#include "drawing/view_geometry.h"
#include "gfx/pixels.h"
#include "gfx/surface.h"

namespace {

// The marker covers the view window: 2 minimap pixels per column, 1 per row.
constexpr int markerWidth = 2 * viewColumns;
constexpr int markerHeight = viewRows;

// Where a view's marker is drawn: its picture, the target and the map's size.
struct MarkerPlace {
    SDL_Surface* target;
    SDL_Surface* posrect;
    GridSize grid;
};

// Maps too big for the box: each marker pixel goes to the scaled minimap
// place of the map column and row it stands for, wrapping round the seam,
// so the marker shrinks with the minimap and is never split wrongly. Only
// here is it cut to the minimap's area: scaled, the view's rows past the map
// would land outside the panel.
void DrawScaledMarker(const MarkerPlace& place, int viewX, int viewY, int scale) {
    SDL_Surface* posrect = place.posrect;
    SDL_Surface* target = place.target;
    const SDL_Rect area = MinimapArea(place.grid);
    const Uint32 key = posrect->format->colorkey;
    const bool keyed = (posrect->flags & SDL_SRCCOLORKEY) != 0;
    const int w = std::min(markerWidth, int(posrect->w));
    const int h = std::min(markerHeight, int(posrect->h));
    if (SDL_MUSTLOCK(posrect)) SDL_LockSurface(posrect);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    for (int v = 0; v < h; ++v) {
        const int row = viewY + v;
        if (row < 0 || row >= int(place.grid.height)) continue;
        for (int u = 0; u < w; ++u) {
            const Uint32 pixel = ReadPixel(posrect, u, v);
            if (keyed && pixel == key) continue;
            // Minimap columns are half map columns; they wrap the same way.
            const int column = WrapColumn(2 * viewX + u, 2 * int(place.grid.width));
            const int sx = minimapX + column / scale;
            const int sy = minimapY + row / scale;
            if (sx < area.x + int(area.w) && sy < area.y + int(area.h)) WritePixel(target, sx, sy, pixel);
        }
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (SDL_MUSTLOCK(posrect)) SDL_UnlockSurface(posrect);
}

}  // namespace

int MinimapScale(GridSize grid) {
    const int needX = (2 * int(grid.width) + minimapBox - 1) / minimapBox;
    const int needY = (int(grid.height) + minimapBox - 1) / minimapBox;
    return std::max({1, needX, needY});
}

SDL_Rect MinimapArea(GridSize grid) {
    const int scale = MinimapScale(grid);
    const int w = (2 * int(grid.width) + scale - 1) / scale;
    const int h = (int(grid.height) + scale - 1) / scale;
    return SDL_Rect{Sint16(minimapX), Sint16(minimapY), Uint16(std::min(w, minimapBox)),
                    Uint16(std::min(h, minimapBox))};
}

void DrawMinimapOnto(SDL_Surface* target, const Map& map, GridSize grid) {
    if (grid.width == 0) return;
    const int scale = MinimapScale(grid);
    // Never past the cell array, whatever the size says.
    const size_t count = std::min(size_t(grid.width) * grid.height / 2, map.cells.size());
    const Uint32 green = SDL_MapRGB(target->format, 0, 255, 0);
    const Uint32 blue = SDL_MapRGB(target->format, 0, 0, 255);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    for (size_t i = 0; i < count; ++i) {
        const GridPoint p = CellPoint(grid, i);
        const Uint32 colour = map.cells[i].height > 0 ? green : blue;
        const int sy = minimapY + p.y / scale;
        if (sy >= target->h) continue;
        for (int half = 0; half < 2; ++half) {
            const int sx = minimapX + (2 * p.x + half) / scale;
            if (sx < target->w) WritePixel(target, sx, sy, colour);
        }
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

void DrawViewportMarkerOnto(SDL_Surface* target, SDL_Surface* posrect, GridSize grid, int viewX, int viewY) {
    if (posrect == nullptr || grid.width == 0) return;
    const int scale = MinimapScale(grid);
    if (scale > 1) {
        DrawScaledMarker(MarkerPlace{target, posrect, grid}, viewX, viewY, scale);
        return;
    }
    // At one minimap pixel per map pixel the marker is drawn whole: it stands
    // for all 24 view rows, also where a short map ends before them.
    const int y = minimapY + viewY;
    if (viewX > 0) {
        BlitRegion(target, posrect, minimapX + 2 * viewX, y, markerWidth, markerHeight, 0, 0);
    } else {
        // The view straddles the seam: the columns from 0 on at the left edge,
        // the columns left of the seam at the right end.
        BlitRegion(target, posrect, minimapX, y, markerWidth + 2 * viewX, markerHeight, -2 * viewX, 0);
        BlitRegion(target, posrect, minimapX + 2 * (int(grid.width) + viewX), y, -2 * viewX, markerHeight, 0, 0);
    }
}
