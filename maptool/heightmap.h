// Heightmap pictures: one grey pixel per cell, cell i at pixel
// (i mod width, i div width), black the lowest level and white the highest.
#pragma once

#include <cstdint>
#include <string>

#include "map/map_file.h"

// round((h + 3) * 255 / 8) for h clamped to the editor's nine levels.
uint8_t GreyOfHeight(int height);
// The level nearest to a 16-bit grey (0 black .. 65535 white) on the same
// scale, so that every grey GreyOfHeight makes comes back as its level.
int16_t HeightOfGrey(uint16_t grey);

// Writes the map's heights as an 8-bit greyscale PNG of width x height / 2
// pixels through the safe writer. `clamped` counts the cells whose height
// lay outside the nine levels. False with a reason; an existing file of that
// name is then untouched.
bool WriteHeightmap(const ParsedMap& map, const char* fileName, long& clamped, std::string& error);

struct ImportedHeights {
    Map map;
    GridSize grid{0, 0};
    long relevelled = 0;  // cells the smoothing changed
};

// Makes a map of width x 2 * height cells from a W x H picture (any PNG
// ReadGreyPng reads): each pixel's level is the nearest to its grey, then
// the editor's RaiseSlopes re-levels the map so that no neighbours are more
// than one level apart. Owners 0, no landing sites, `players` players.
// False with a one-line reason for a picture that cannot be read, an odd
// width or more pixels than a map holds cells.
bool ImportHeightmap(const char* fileName, int players, ImportedHeights& out, std::string& error);

// Lays the picture's heights onto `base`, a map of the size the picture
// makes: owners, landing sites and players stay base's. A cell whose level
// differs from base's height (clamped to the nine levels, as an export
// draws it) takes the picture's level and keeps it; every other cell keeps
// base's height, and the ground round the changed cells is re-levelled
// with RelevelPinned. False with a one-line reason for a picture that
// cannot be read, one of another size, or changed cells too close for their
// heights (naming both).
bool ImportHeightmapOnto(const char* fileName, GridSize baseGrid, const Map& base, ImportedHeights& out,
                         std::string& error);
