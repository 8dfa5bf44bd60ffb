// SPDX-License-Identifier: MIT
// The keyboard command table.
#pragma once

#include <SDL.h>

#include "map/map_model.h"

void HandleKey(SDLKey key, Map& map);
// The current brush on the cursor's cell for the current player: plus
// raises / claims / sets, minus lowers / frees / clears. Always clears
// viewDrawn.
void ApplyBrush(Map& map, bool plus);
// Clears the panel, shows `message` with " - Press any key to continue",
// waits for a key or button and marks the view for a redraw.
void ShowMessage(const char* message);
// The ends of the load and save commands: the file named as typed, or a
// message saying why not, with the map left as it was.
void LoadTypedFile(Map& map, const char* name);
void SaveTypedFile(const Map& map, const char* name);
// The end of the new-map command: makes the map from the typed texts, or
// shows why it cannot and keeps the current one.
void MakeMapFromTypedSizes(Map& map, const char* width, const char* height, const char* players);
