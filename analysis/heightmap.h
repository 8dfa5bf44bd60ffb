// Heightmaps: one grey value per cell, cell i at pixel (i mod width, i div
// width) of a width x height / 2 picture, black the lowest level and white
// the highest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/map_model.h"

// round((h + 3) * 255 / 8) for h clamped to the editor's nine levels.
uint8_t GreyOfHeight(int height);
// The level nearest to a 16-bit grey (0 black .. 65535 white) on the same
// scale, so that every grey GreyOfHeight makes comes back as its level.
int16_t HeightOfGrey(uint16_t grey);

// The 8-bit greys of a map's heights, cell by cell. `clamped` counts the
// cells whose height lay outside the nine levels.
std::vector<uint8_t> GreysOfHeights(const SizedMap& map, long& clamped);

// Whether a width x height picture can become a width x 2 * height map;
// false with the reason (an odd width, more pixels than a map holds cells).
bool FitsAMap(uint32_t width, uint32_t height, std::string& why);

// A width x 2 * height map (the size FitsAMap accepts) from 16-bit greys:
// each cell's level is the nearest to its grey, then the editor's
// RaiseSlopes re-levels the map so that no neighbours are more than one
// level apart. Owners 0, no landing sites, `players` players. Returns how
// many cells the re-levelling changed.
long MapOfGreys(uint32_t width, uint32_t height, const std::vector<uint16_t>& greys, int players, SizedMap& out);
