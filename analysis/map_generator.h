// SPDX-License-Identifier: MIT
// Random maps worth playing, fair where the players live, made again byte
// for byte from the same request: the generator draws from its own small
// random number generator and works in whole numbers only.
#pragma once

#include <cstdint>
#include <string>

#include "map/map_model.h"
#include "analysis/fairness.h"
#include "analysis/land_shape.h"

// What a generated map with two sites or more must reach (percent):
// flat-land ratio at each radius of the profile (FlatBarPercent), and
constexpr int leastTerritoryPercent = 90;  // Jain's index 0.9
constexpr int leastOpponentPercent = 80;   // opponent ratio 0.8
// In continents and pangaea the cells midway between sites are at most this
// many percentage points wetter than the whole map.
constexpr int mostMidlineWetterPoints = 15;
// Each site needs this much land at least: a start area two steps round it.
constexpr long leastLandPerSite = 25;

// How the map repeats itself (arranged_map.h): not at all, as two mirror
// halves, or as one slice per player round the wrap.
enum class Symmetry : uint8_t { none, mirror, rotate };

struct GenerateRequest {
    int width = 0;  // a valid map size
    int height = 0;
    int players = 0;  // 0 .. maxPlayerCount
    uint32_t seed = 0;
    int waterPercent = 40;  // 0 .. 100
    LandLayout layout = LandLayout::continents;
    Symmetry symmetry = Symmetry::none;
    int teamSize = 1;  // players 1..K are team 1, K+1..2K team 2, ...
    bool asPiece = false;  // a piece or try of arranged_map: made as asked, not arranged again
};

// Reads "islands", "continents" or "pangaea".
bool ParseLayout(const std::string& name, LandLayout& layout);
const char* LayoutName(LandLayout layout);

// The layout a map made for `request` has, as the summary line names it: with
// one landing site no landmass is shared, so continents is named pangaea
// (all sites on one landmass) with the reason.
std::string MadeLayoutText(const GenerateRequest& request);

// Makes the map: heights -3 .. 5 with no neighbours more than one level
// apart (round the wrap too), the water share of the request to the nearest
// cell, one landing site on flat land for each player k, its cell owned by
// k and no other cell owned, the landmasses the layout asks for, and the
// bars above met. False with a one-line reason when that cannot be done.
bool GenerateMap(const GenerateRequest& request, SizedMap& out, std::string& why);
