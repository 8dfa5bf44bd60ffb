// SPDX-License-Identifier: MIT
// Which cells of a generated map are land: the land masses the layout asks
// for, their coasts following the relief, and the same amount of land round
// every site.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "map/map_model.h"
#include "analysis/map_noise.h"

enum class LandLayout : uint8_t {
    islands,     // every site on a landmass of its own
    continents,  // every site shares its landmass; with 4 sites or more, 2 landmasses or more hold sites
    pangaea,     // all sites on one landmass
};

struct LandRequest {
    GridSize grid{0, 0};
    LandLayout layout = LandLayout::continents;
    std::vector<size_t> sites;
    long landCells = 0;       // exactly this many cells become land
    int startRadius = 0;      // the land this near a site is all land
    int roughnessScale = 4;   // of the noise that keeps lines between regions from running straight
    bool deepSea = false;     // keep a sea wide enough for the deepest level
    bool mountainIsland = false;  // raise an island wide enough for the highest level
};

// Cells a generated map keeps for a purpose.
enum : uint8_t {
    plainCell = 0,
    startCell = 1,     // within the start radius of a site: land, kept flat
    peakCell = 2,      // the summit of the mountain island: as high as it can be
    deepCell = 3,      // the middle of the deep sea
    bridgeCell = 4,    // on a land bridge between sites of one group
    mountainCell = 5,  // the mountain island round its summit: hills at least
    shoulderCell = 6,  // the mountain island next to its summit: rock at least
    flankCell = 7,     // the mountain island next to the shoulders: hills at least
};

struct LandShape {
    std::vector<uint8_t> land;     // 1 for land
    std::vector<uint8_t> purpose;  // plainCell, startCell, ...
};

// The land for `request` shaped by the noise `relief` (0 .. noiseTop, land
// where it is high); false with the reason when the land does not fit.
bool ShapeLand(const LandRequest& request, const std::vector<int32_t>& relief, Random& random, LandShape& out,
               std::string& why);

// Cells within `steps` of a cell clear of the edges.
long BallCells(int steps);
