// SPDX-License-Identifier: MIT
#include "editor/view.h"

#include "editor/editor_state.h"

MapView CurrentView() { return MapView{viewX, viewY, cursor, showGrid}; }

int TileCornerX(int x) { return TileCornerX(CurrentView(), x); }

int TileCornerY(int y) { return TileCornerY(CurrentView(), y); }

bool IsVisible(const CellPos& p) { return IsVisible(CurrentView(), p.x, p.y); }

namespace {

// Rounds an odd value one step away from zero (C++'s % keeps the dividend's sign).
int RoundToEvenAwayFromZero(int t) { return t + t % 2; }

}  // namespace

void CentreView(const CellPos& p) {
    viewX = RoundToEvenAwayFromZero(p.x - viewColumns / 2);
    viewY = RoundToEvenAwayFromZero(p.y - viewRows / 2);
    // In this order: on a map lower than the view the second clamp wins and
    // the map is shown lower on the screen.
    if (viewY < 0) viewY = 0;
    if (viewY > int(mapHeight) - viewRows) viewY = int(mapHeight) - viewRows;
    viewDrawn = false;
}

void WrapViewOrigin() {
    const int w = mapWidth;
    if (w == 0) return;
    if (viewX >= w - viewColumns) viewX -= w;
    if (viewX < -viewColumns) viewX += w;
    // On maps narrower than the view one step is not enough, and repeating
    // the steps frame after frame would keep moving the view: settle on the
    // one origin in -24 .. w - 25 that shows the same columns.
    if (viewX < -viewColumns || viewX > w - viewColumns - 1) {
        viewX = WrapColumn(viewX + viewColumns, w) - viewColumns;
    }
}

void WrapCursor() {
    if (cursor.x < 0 && cursor.y != -1 && mapWidth != 0) cursor.x = int16_t(WrapColumn(cursor.x));
}
