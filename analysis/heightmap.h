// SPDX-License-Identifier: MIT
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

// Lays the greys of a width x height picture onto `base`, a map of the size
// the picture makes: owners, landing sites and players stay base's. A cell
// whose level differs from base's height (clamped to the nine levels, as an
// export draws it) takes the picture's level and keeps it; every other cell
// keeps base's height, and the ground round the changed cells is re-levelled
// with RelevelPinned. False with a one-line reason for a picture of another
// size, or changed cells too close for their heights (naming both); else
// `relevelled` counts the cells the re-levelling moved.
bool LayGreysOnto(uint32_t width, uint32_t height, const std::vector<uint16_t>& greys, const SizedMap& base,
                  SizedMap& out, long& relevelled, std::string& error);
