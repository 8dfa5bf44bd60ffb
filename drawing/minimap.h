// SPDX-License-Identifier: MIT
// The minimap in the panel's corner: one dot per map position, green for
// land and blue for water, and the marker of the part in view.
#pragma once

#include <SDL.h>

#include "map/map_model.h"

// How many map pixels share one minimap pixel per axis: 1 for maps up to
// 100 x 200, else the smallest whole factor that fits the 200 x 200 box.
int MinimapScale(GridSize grid);
// The minimap's own area on the screen at that scale.
SDL_Rect MinimapArea(GridSize grid);

// The minimap of a map of size `grid` onto `target`, a surface laid out as
// the screen. Changes nothing but target's pixels.
void DrawMinimapOnto(SDL_Surface* target, const Map& map, GridSize grid);
// The marker `posrect` of a view with its origin at (viewX, viewY) over the
// minimap of a map of size `grid` on `target`.
void DrawViewportMarkerOnto(SDL_Surface* target, SDL_Surface* posrect, GridSize grid, int viewX, int viewY);
