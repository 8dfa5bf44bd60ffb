// SPDX-License-Identifier: MIT
// Pictures of a whole map made by the editor's own drawing: the map view
// with every column and row, and the minimap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "drawing/map_drawing.h"
#include "map/map_model.h"

struct PictureSize {
    int width;
    int height;
};

// One turn of the map's horizontal wrap: 32 pixels per column, 16 per row,
// and the lower half of the last row's tiles.
PictureSize MapPictureSize(GridSize grid);
// The minimap's area in the editor's panel for this map's size.
PictureSize MinimapPictureSize(GridSize grid);

// Receives the next `count` rows of the picture, 3 bytes (red, green, blue)
// per pixel, `stride` bytes apart; returning false stops the drawing.
using PictureRows = std::function<bool(const uint8_t* rows, int count, size_t stride)>;

// Both need the video mode set (the drawing surfaces take its format) and a
// map that holds all its cells. False when `rows` refuses (its reason is its
// own), the map is refused or a surface cannot be made.
//
// The map view, handed out a band of rows at a time; the grid is drawn when
// asked. A band takes up to 48 MB and never less than one grid row, so the
// widest map (65534 columns, 6 MB a pixel row) needs about 100 MB.
bool DrawMapPicture(const SizedMap& map, const MapArtwork& art, bool grid, const PictureRows& rows,
                    std::string& error);
// The minimap exactly as the editor's panel shows it, without the view marker.
bool DrawMinimapPicture(const SizedMap& map, const PictureRows& rows, std::string& error);
