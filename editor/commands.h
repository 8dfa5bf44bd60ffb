// The keyboard command table.
#pragma once

#include <SDL.h>

#include "map/map_model.h"

void HandleKey(SDLKey key, Map& map);
// Clears the panel, shows `message` with " - Press any key to continue",
// waits for a key or button and marks the view for a redraw.
void ShowMessage(const char* message);
