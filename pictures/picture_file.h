// SPDX-License-Identifier: MIT
// A map's picture straight into a PNG file.
#pragma once

#include <string>

#include "map/map_model.h"
#include "pictures/drawing_table.h"
#include "pictures/png_file.h"

// What the picture shows and how it is written.
struct PictureChoice {
    bool grid;
    bool minimap;  // the minimap instead of the map view
    PngCompression compression;
};

// Draws the picture with the started `drawing` of `library` into
// `fileName`, which an existing file of that name keeps being until the
// picture is complete; false with a reason.
bool WritePicture(const DrawingLibrary& library, HeadlessDrawing* drawing, const SizedMap& map, const char* fileName,
                  const PictureChoice& choice, std::string& error);
