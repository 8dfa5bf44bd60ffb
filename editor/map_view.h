// SPDX-License-Identifier: MIT
// The editor's map view: the current map drawn with the editor's artwork,
// view and cursor.
#pragma once

#include "drawing/map_drawing.h"
#include "map/map_model.h"

// The artwork the editor hands to the drawing: its tiles, its colours and
// its marker cache.
MapArtwork EditorArtwork();
// Wraps the cursor, draws the current view of the current map onto the
// screen and marks the view drawn.
void DrawMap(const Map& map);
void DrawCell(const Map& map, CellPos p, Layer layer);
