#include "editor/frame.h"

#include <algorithm>

#include "editor/editor_state.h"
#include "editor/map_drawing.h"
#include "editor/pointer.h"
#include "editor/screen_layout.h"
#include "editor/view.h"
#include "gfx/font.h"
#include "gfx/pixels.h"
#include "gfx/surface.h"

int (*FlipScreen)(SDL_Surface*) = SDL_Flip;

namespace {

constexpr int minimapX = 600;
constexpr int minimapY = 400;
constexpr int minimapBox = 200;  // the minimap has a 200 x 200 corner of the panel
constexpr int markerWidth = 48;  // 24 view columns at 2 pixels, 24 rows at 1
constexpr int markerHeight = 24;

constexpr int firstLineY = 520;

void DrawPanelLines(const Map& map) {
    if (uiFont == nullptr) return;
    const char* brush = currentBrush < 3 && brushNames[currentBrush] ? brushNames[currentBrush] : "";
    int y = firstLineY;
    PrintText(screen, uiFont, 0, y, "F1 - Change Height; F2 - Claim Land; F3 - Toggle Landing Sites");
    y += panelLineStep;
    PrintText(screen, uiFont, 0, y, "Cursor at:%d,%d. Current Player:%d. Current Brush:%s", int(cursor.x),
              int(cursor.y), int(currentPlayer), brush);
    y += panelLineStep;
    PrintText(screen, uiFont, 0, y, "Current Map Dimension:%dx%d. Number of Players:%d", int(mapWidth),
              int(mapHeight), int(map.playerCount));
    y += panelLineStep;
    PrintText(screen, uiFont, 0, y, "Press N to have a New Map, L to Load, S to Save or ESC to exit");
    y += panelLineStep;
    PrintText(screen, uiFont, 0, y, "Press G to toggle grid, P to change Player.");
}

}  // namespace

SDL_Rect MinimapArea() {
    const int scale = MinimapScale();
    const int w = (2 * int(mapWidth) + scale - 1) / scale;
    const int h = (int(mapHeight) + scale - 1) / scale;
    return SDL_Rect{Sint16(minimapX), Sint16(minimapY), Uint16(std::min(w, minimapBox)),
                    Uint16(std::min(h, minimapBox))};
}

namespace {

// Blits part of the marker, cut down to the minimap's area.
void BlitMarkerPiece(int x, int y, int w, int h, int srcX, int srcY) {
    const SDL_Rect area = MinimapArea();
    const int left = std::max(x, int(area.x));
    const int top = std::max(y, int(area.y));
    const int right = std::min(x + w, area.x + int(area.w));
    const int bottom = std::min(y + h, area.y + int(area.h));
    if (left >= right || top >= bottom) return;
    BlitPart(posrectImage, left, top, right - left, bottom - top, srcX + (left - x), srcY + (top - y));
}

// Maps too big for the box: each marker pixel goes to the scaled minimap
// place of the map column and row it stands for, wrapping round the seam,
// so the marker shrinks with the minimap and is never split wrongly.
void DrawScaledMarker(int scale) {
    const SDL_Rect area = MinimapArea();
    const int columns = 2 * int(mapWidth);
    const Uint32 key = posrectImage->format->colorkey;
    const bool keyed = (posrectImage->flags & SDL_SRCCOLORKEY) != 0;
    const int w = std::min(markerWidth, int(posrectImage->w));
    const int h = std::min(markerHeight, int(posrectImage->h));
    if (SDL_MUSTLOCK(posrectImage)) SDL_LockSurface(posrectImage);
    LockScreen();
    for (int v = 0; v < h; ++v) {
        const int row = viewY + v;
        if (row < 0 || row >= int(mapHeight)) continue;
        for (int u = 0; u < w; ++u) {
            const Uint32 pixel = ReadPixel(posrectImage, u, v);
            if (keyed && pixel == key) continue;
            int column = (2 * viewX + u) % columns;
            if (column < 0) column += columns;
            const int sx = minimapX + column / scale;
            const int sy = minimapY + row / scale;
            if (sx < area.x + int(area.w) && sy < area.y + int(area.h)) WritePixel(screen, sx, sy, pixel);
        }
    }
    UnlockScreen();
    if (SDL_MUSTLOCK(posrectImage)) SDL_UnlockSurface(posrectImage);
}

}  // namespace

int MinimapScale() {
    const int needX = (2 * int(mapWidth) + minimapBox - 1) / minimapBox;
    const int needY = (int(mapHeight) + minimapBox - 1) / minimapBox;
    return std::max({1, needX, needY});
}

void ClearPanel() { ClearRect(screen, MakeRect(0, panelTop, screenWidth, panelHeight)); }

void DrawMinimap(const Map& map) {
    const int w = mapWidth;
    if (w == 0) return;
    const int scale = MinimapScale();
    // Never past the cell array, whatever the size globals say.
    const long count = std::min<long>(long(w) * mapHeight / 2, long(map.cells.size()));
    const Uint32 green = SDL_MapRGB(screen->format, 0, 255, 0);
    const Uint32 blue = SDL_MapRGB(screen->format, 0, 0, 255);
    LockScreen();
    for (long i = 0; i < count; ++i) {
        const int x = int(i % w);
        const int y = 2 * int(i / w) + x % 2;
        const Uint32 colour = map.cells[size_t(i)].height > 0 ? green : blue;
        const int sy = minimapY + y / scale;
        if (sy >= screenHeight) continue;
        for (int half = 0; half < 2; ++half) {
            const int sx = minimapX + (2 * x + half) / scale;
            if (sx < screenWidth) WritePixel(screen, sx, sy, colour);
        }
    }
    UnlockScreen();
}

void DrawViewportMarker() {
    if (posrectImage == nullptr || mapWidth == 0) return;
    const int scale = MinimapScale();
    if (scale > 1) {
        DrawScaledMarker(scale);
        return;
    }
    const int y = minimapY + viewY;
    if (viewX > 0) {
        BlitMarkerPiece(minimapX + 2 * viewX, y, markerWidth, markerHeight, 0, 0);
    } else {
        // The view straddles the seam: the columns from 0 on at the left edge,
        // the columns left of the seam at the right end.
        BlitMarkerPiece(minimapX, y, markerWidth + 2 * viewX, markerHeight, -2 * viewX, 0);
        BlitMarkerPiece(minimapX + 2 * (int(mapWidth) + viewX), y, -2 * viewX, markerHeight, 0, 0);
    }
}

void DrawFrame(const Map& map) {
    EdgeScroll();
    if (cursorMoved) {
        cursorMoved = false;
        viewDrawn = false;
    }
    if (viewScrolled) {
        viewScrolled = false;
        viewDrawn = false;
    }
    if (viewDrawn) return;

    SDL_ShowCursor(SDL_DISABLE);
    ClearSurface(screen);
    DrawMap(map);
    ClearPanel();
    DrawPanelLines(map);
    DrawMinimap(map);
    DrawViewportMarker();
    BlitAt(guiImage, 0, 0);
    FlipScreen(screen);
    SDL_ShowCursor(SDL_ENABLE);
}
