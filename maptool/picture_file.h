// A map's picture straight into a PNG file.
#pragma once

#include <string>

#include "map/map_file.h"

// Draws the map view (or, with `minimap`, the minimap) into `fileName`,
// which an existing file of that name keeps being until the picture is
// complete. Needs StartHeadlessDrawing first; false with a reason.
bool WritePicture(const ParsedMap& map, const char* fileName, bool grid, bool minimap, std::string& error);
