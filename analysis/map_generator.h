// SPDX-License-Identifier: MIT
// Random maps whose landing sites are fair to each other by the measures of
// fairness.h, made again byte for byte from the same request: the generator
// draws from its own small random number generator and works in integers.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/fairness.h"
#include "map/map_model.h"

// What a generated map with two sites or more must reach, at the default radius.
constexpr int leastLocalLandPercent = 90;   // local-land ratio 0.9
constexpr int leastTerritoryPercent = 95;   // Jain's index 0.95
constexpr int leastOpponentPercent = 80;    // opponent ratio 0.8

struct GenerateRequest {
    int width = 0;   // a valid map size
    int height = 0;
    int players = 0;       // 0 .. maxPlayerCount
    uint32_t seed = 0;
    int waterPercent = 40;  // 0 .. 100
};

// Makes the map: heights -3 .. 5 with no neighbours more than one level
// apart (round the wrap too), the water share of the request to the nearest
// cell, and one landing site on land for each player k, its cell owned by k
// and no other cell owned. False with a one-line reason when the sites
// cannot be placed that fairly.
bool GenerateMap(const GenerateRequest& request, SizedMap& out, std::string& why);

// Whether measured sites reach the bars above; with fewer than two sites
// there is nothing to compare and they do.
bool IsFair(const Fairness& fairness);
