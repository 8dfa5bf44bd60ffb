// SPDX-License-Identifier: MIT
// Heightmap pictures as files: a map's heights out to an 8-bit greyscale
// PNG, and any PNG in as a new map.
#pragma once

#include <string>

#include "map/map_model.h"
#include "pictures/png_file.h"

// Writes the map's heights as an 8-bit greyscale PNG of width x height / 2
// pixels through the safe writer. `clamped` counts the cells whose height
// lay outside the nine levels. False with a reason; an existing file of that
// name is then untouched.
bool WriteHeightmap(const SizedMap& map, const char* fileName, long& clamped, std::string& error,
                    PngCompression compression = PngCompression::Fast);

// Makes a map of width x 2 * height cells from a W x H picture (any PNG
// ReadGreyPng reads) by MapOfGreys; `relevelled` counts the cells the
// re-levelling changed. False with a one-line reason for a picture that
// cannot be read, an odd width or more pixels than a map holds cells.
bool ImportHeightmap(const char* fileName, int players, SizedMap& out, long& relevelled, std::string& error);
// The picture's heights laid onto `base` by LayGreysOnto; false with a
// one-line reason for a picture that cannot be read or laid on.
bool ImportHeightmapOnto(const char* fileName, const SizedMap& base, SizedMap& out, long& relevelled,
                         std::string& error);
