// Composes the editor's frame: map view, panel lines, minimap, GUI.
#pragma once

#include <SDL.h>

#include "map/map_model.h"

void DrawFrame(const Map& map);
void ClearPanel();
void DrawMinimap(const Map& map);
void DrawViewportMarker();
// How many map pixels share one minimap pixel per axis: 1 for maps up to
// 100 x 200, else the smallest whole factor that fits the 200 x 200 box.
int MinimapScale();
// The minimap's own area on the screen at the current scale.
SDL_Rect MinimapArea();

// Shows a composed frame; SDL_Flip unless a test replaces it.
extern int (*FlipScreen)(SDL_Surface*);
