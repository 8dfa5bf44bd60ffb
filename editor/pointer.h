// SPDX-License-Identifier: MIT
// The mouse: edge scrolling, picking the cell under the pointer, and a
// pointer trap the editor offers but does not use.
#pragma once

#include <SDL.h>

#include "map/map_model.h"

extern uint8_t mouseTrapped;
extern SDL_Rect mouseTrapRect;

void EdgeScroll();
bool InDiamond(int cx, int cy);
CellPos PickCell(const Map& map);
void SetMouseTrap(SDL_Rect r);
void TrapMouse();
void UnTrapMouse();
