// SPDX-License-Identifier: MIT
#include "editor/frame.h"

#include "artwork/screen_layout.h"
#include "drawing/minimap.h"
#include "editor/editor_state.h"
#include "editor/map_view.h"
#include "editor/pointer.h"
#include "gfx/font.h"
#include "gfx/surface.h"

namespace {

// Prints the five help lines of the panel. It draws nothing at all until the UI font has been
// loaded.
void DrawPanelLines(const Map& map) {
    if (uiFont == nullptr) return;
    // An index of 3 or more is never read, and neither it nor a brush with no name gets a label:
    // both show as an empty string.
    const char* brush = currentBrush < 3 && brushNames[currentBrush] ? brushNames[currentBrush] : "";
    PrintText(screen, uiFont, 0, HelpLine(0), "F1 - Change Height; F2 - Claim Land; F3 - Toggle Landing Sites");
    PrintText(screen, uiFont, 0, HelpLine(1), "Cursor at:%d,%d. Current Player:%d. Current Brush:%s", int(cursor.x),
              int(cursor.y), int(currentPlayer), brush);
    PrintText(screen, uiFont, 0, HelpLine(2), "Current Map Dimension:%dx%d. Number of Players:%d", int(mapWidth),
              int(mapHeight), int(map.playerCount));
    PrintText(screen, uiFont, 0, HelpLine(3), "Press N to have a New Map, L to Load, S to Save or ESC to exit");
    PrintText(screen, uiFont, 0, HelpLine(4), "Press G to toggle grid, P to change Player.");
}

}  // namespace

void ClearPanel() { ClearRect(screen, MakeRect(0, panelTop, screenWidth, panelHeight)); }

void DrawMinimap(const Map& map) { DrawMinimapOnto(screen, map, CurrentGrid()); }

void DrawViewportMarker() { DrawViewportMarkerOnto(screen, posrectImage, CurrentGrid(), viewX, viewY); }

// Edge scrolling runs first, so a scroll started in this pass is drawn in the same frame. A moved
// cursor or a scrolled view marks the frame stale. Otherwise, once DrawMap has set viewDrawn, the
// call returns without touching the screen.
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

    // The system pointer is hidden while the surface is rebuilt and flipped, then shown again.
    SDL_ShowCursor(SDL_DISABLE);
    ClearSurface(screen);
    // The last row of tiles reaches into the panel: clipped to the view, the
    // map leaves the panel as black as the clear made it.
    SDL_Rect viewArea = MakeRect(0, 0, screenWidth, panelTop);
    SDL_SetClipRect(screen, &viewArea);
    DrawMap(map);
    SDL_SetClipRect(screen, nullptr);
    DrawPanelLines(map);
    DrawMinimap(map);
    DrawViewportMarker();
    // The GUI picture is blitted last, at the origin, over the map, the panel text, the minimap
    // and the marker.
    BlitAt(guiImage, 0, 0);
    FlipScreen(screen);
    SDL_ShowCursor(SDL_ENABLE);
}
