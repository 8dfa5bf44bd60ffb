#include "editor/view.h"

#include "editor/editor_state.h"

int TileCornerX(int x) { return (x - viewX) * columnStep; }

int TileCornerY(int y) { return (y - viewY) * rowStep; }

bool IsVisible(const CellPos& p) {
    return p.x >= viewX - 1 && p.x <= viewX + viewColumns && p.y >= viewY - 1 &&
           p.y <= viewY + viewRows;
}

namespace {

// Rounds an odd value one step away from zero (C++'s % keeps the dividend's sign).
int RoundToEvenAwayFromZero(int t) { return t + t % 2; }

}  // namespace

void CentreView(const CellPos& p) {
    viewX = RoundToEvenAwayFromZero(p.x - 12);
    viewY = RoundToEvenAwayFromZero(p.y - 12);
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
        int r = (viewX + viewColumns) % w;
        if (r < 0) r += w;
        viewX = r - viewColumns;
    }
}

void WrapCursor() {
    if (cursor.x < 0 && cursor.y != -1 && mapWidth != 0) cursor.x = int16_t(WrapColumn(cursor.x));
}

int ViewColumnToMap(int x) { return WrapColumn(x); }
