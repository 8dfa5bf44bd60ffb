// SPDX-License-Identifier: MIT
// The numbers `mapeditor-tool info` prints about a map: its size, its players'
// shares of land and landing sites, and how its ground is shaped.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "map/map_model.h"

struct OwnerShare {
    long cells = 0;
    long landCells = 0;   // height 1 or more
    long waterCells = 0;  // height 0 or less
    long landingSites = 0;
};

struct SiteOnWater {
    int x, y;
    size_t cell;
    int height;
    int owner;
};

struct MapReport {
    int width = 0;
    int height = 0;
    int players = 0;
    long cells = 0;
    long landingSites = 0;
    // Every player 0 .. players (0 = unclaimed), and any other owner found.
    std::map<int, OwnerShare> owners;
    // Every level the editor makes (-3 .. 5), and any other height found.
    std::map<int, long> heights;
    long steepSlopes = 0;  // neighbouring pairs more than one level apart
    std::vector<SiteOnWater> sitesOnWater;  // in cell order
};

MapReport MakeReport(const SizedMap& map);
// The report as text, one fact per line; `fileName` heads it.
std::string FormatReport(const MapReport& report, const char* fileName);
