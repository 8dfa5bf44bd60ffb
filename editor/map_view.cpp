// SPDX-License-Identifier: MIT
#include "editor/map_view.h"

#include "editor/editor_state.h"
#include "editor/view.h"

// The marker cache is handed to the drawing only while cacheMarkers is on. Otherwise the drawing
// gets null in its place.
MapArtwork EditorArtwork() { return MapArtwork{terrainTiles, playerColours, cacheMarkers ? &markerCache : nullptr}; }

void DrawMap(const Map& map) {
    WrapCursor();
    DrawMapView(map, CurrentGrid(), CurrentView(), EditorArtwork(), screen);
    viewDrawn = true;
}

void DrawCell(const Map& map, CellPos p, Layer layer) {
    DrawCellOnto(screen, map, CurrentGrid(), CurrentView(), EditorArtwork(), p, layer);
}
