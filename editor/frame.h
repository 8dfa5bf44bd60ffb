// Composes the editor's frame: map view, panel lines, minimap, GUI.
#pragma once

#include <SDL.h>

#include "editor/minimap.h"
#include "map/map_model.h"

void DrawFrame(const Map& map);
void ClearPanel();

// Shows a composed frame; SDL_Flip unless a test replaces it.
extern int (*FlipScreen)(SDL_Surface*);
