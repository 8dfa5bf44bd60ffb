// Composes the editor's frame: map view, panel lines, minimap, GUI.
#pragma once

#include "map/map_model.h"

void DrawFrame(const Map& map);
void ClearPanel();
void DrawMinimap(const Map& map);
void DrawViewportMarker();
