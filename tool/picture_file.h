// SPDX-License-Identifier: MIT
// A map's picture straight into a PNG file.
#pragma once

#include <string>

#include "drawing/map_drawing.h"
#include "map/map_model.h"

// Draws the map view (or, with `minimap`, the minimap) into `fileName`,
// which an existing file of that name keeps being until the picture is
// complete. Needs the headless drawing started; false with a reason.
bool WritePicture(const SizedMap& map, const MapArtwork& art, const char* fileName, bool grid, bool minimap,
                  std::string& error);
