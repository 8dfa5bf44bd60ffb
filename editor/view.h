// Geometry of the map view: tile placement, visibility, centring and the
// horizontal wrap of the view origin and the cursor.
#pragma once

#include "map/map_model.h"

constexpr int tileWidth = 64;    // a diamond is 64 x 32 pixels
constexpr int tileHeight = 32;
constexpr int columnStep = 32;   // screen pixels per grid column
constexpr int rowStep = 16;      // screen pixels per grid row
constexpr int viewColumns = 24;  // columns and rows the view window spans
constexpr int viewRows = 24;
constexpr int viewPixelHeight = 400;

// Top-left corner of the tile of view position (x, y), screen pixels.
int TileCornerX(int x);
int TileCornerY(int y);

bool IsVisible(const CellPos& p);
void CentreView(const CellPos& p);
// Brings viewX back into -24 .. mapWidth - 25.
void WrapViewOrigin();
// A cursor with negative x (other than on the border row) moves onto the
// same column inside the map.
void WrapCursor();
// The column inside the map that view column x shows.
int ViewColumnToMap(int x);
