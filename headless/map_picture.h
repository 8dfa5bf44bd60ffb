// SPDX-License-Identifier: MIT
// Pictures of a whole map made by the editor's own drawing: the map view
// with every column and row, and the minimap.
#pragma once

#include <string>

#include "drawing/map_drawing.h"
#include "map/map_model.h"
#include "pictures/picture_rows.h"

// One turn of the map's horizontal wrap: 32 pixels per column, 16 per row,
// and the lower half of the last row's tiles.
PictureSize MapPictureSize(GridSize grid);
// The minimap's area in the editor's panel for this map's size.
PictureSize MinimapPictureSize(GridSize grid);

// Both need the video mode set (the drawing surfaces take its format) and a
// map that holds all its cells. False when `rows` refuses (its reason is its
// own), the map is refused or a surface cannot be made.
//
// The map view, handed out a band of rows at a time; the grid is drawn when
// asked. A band holds up to 4 Mi pixels (12 MB) whatever the map's shape,
// and at least one pixel row (the widest map's is 6 MB).
bool DrawMapPicture(const SizedMap& map, const MapArtwork& art, bool grid, const PictureRows& rows,
                    std::string& error);
// The minimap exactly as the editor's panel shows it, without the view marker.
bool DrawMinimapPicture(const SizedMap& map, const PictureRows& rows, std::string& error);
