// SPDX-License-Identifier: MIT
// Composes the editor's frame: map view, panel lines, minimap, GUI.
#pragma once

#include <SDL.h>

#include "drawing/minimap.h"
#include "map/map_model.h"

void DrawFrame(const Map& map);
void ClearPanel();
// The minimap of the current map, and the marker of the editor's view over
// it, onto the screen.
void DrawMinimap(const Map& map);
void DrawViewportMarker();
