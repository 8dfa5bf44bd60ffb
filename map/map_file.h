// The ".map" text format: a header "width height players", then one line
// "height owner landingSite" per cell in cell-index order.
#pragma once

#include <string>

#include "map/map_model.h"

// Replaces `map` with the file's content. On failure returns false with a
// short reason in `error` and leaves the map (and the grid size) untouched.
bool LoadMap(Map& map, const char* fileName, std::string& error);
// Writes the map to a temporary file beside `fileName`, then renames it over
// the target. On failure returns false with a reason; the old file is intact.
bool SaveMap(const Map& map, const char* fileName, std::string& error);
