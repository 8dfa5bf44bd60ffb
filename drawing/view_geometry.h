// SPDX-License-Identifier: MIT
// Geometry of a view of the map: where each grid position's tile goes and
// which positions a view shows. Every function takes its view.
#pragma once

#include <algorithm>

#include "artwork/screen_layout.h"
#include "artwork/tiles.h"
#include "map/map_model.h"

constexpr int columnStep = tileWidth / 2;   // screen pixels per grid column
constexpr int rowStep = tileHeight / 2;     // screen pixels per grid row
// The view's left margin column reaches -25 when the origin is at -24.
constexpr int leftmostViewColumn = -viewColumns - 1;

// What a drawing of the map shows: the view origin, the cursor, the grid.
struct MapView {
    int x;           // grid x of the left column
    int y;           // grid y of the top row
    CellPos cursor;  // drawn on the cell it names, if any
    bool grid;
};

// Top-left corner of the tile of view position (x, y), screen pixels.
inline int TileCornerX(const MapView& view, int x) { return (x - view.x) * columnStep; }
inline int TileCornerY(const MapView& view, int y) { return (y - view.y) * rowStep; }

// One position of margin on the left and top, viewColumns and viewRows on.
inline bool IsVisible(const MapView& view, int x, int y) {
    return x >= view.x - 1 && x <= view.x + viewColumns && y >= view.y - 1 && y <= view.y + viewRows;
}

// Calls visit(p) for every grid position the view shows, from row `firstRow`
// on (-1 takes the border row in), column by column from the left, each
// column from the top: the order the picture is drawn in. Only the window
// the view can reach is walked. Stops at the first visit that returns true
// and returns whether one did.
template <class Visit>
bool ScanVisible(const MapView& view, GridSize grid, int firstRow, Visit visit) {
    const int firstX = std::max(leftmostViewColumn, view.x - 1);
    const int lastX = std::min(int(grid.width) - 1, view.x + viewColumns);
    const int firstY = std::max(firstRow, view.y - 1);
    const int lastY = std::min(int(grid.height) - 1, view.y + viewRows);
    for (int x = firstX; x <= lastX; ++x) {
        for (int y = firstY; y <= lastY; ++y) {
            if ((x + y) & 1) continue;
            if (!IsVisible(view, x, y)) continue;
            if (visit(CellPos{int16_t(x), int16_t(y)})) return true;
        }
    }
    return false;
}
