// SPDX-License-Identifier: MIT
// The editor's view: its origin and cursor in the editor's globals, the
// centring on a cell and the horizontal wrap of the origin and the cursor.
#pragma once

#include "drawing/view_geometry.h"
#include "map/map_model.h"

// The editor's own view, from its globals.
MapView CurrentView();

// The same geometry for the editor's view.
int TileCornerX(int x);
int TileCornerY(int y);
bool IsVisible(const CellPos& p);

void CentreView(const CellPos& p);
// Brings viewX back into -24 .. mapWidth - 25.
void WrapViewOrigin();
// A cursor with negative x (other than on the border row) moves onto the
// same column inside the map.
void WrapCursor();
