// SPDX-License-Identifier: MIT
// Flat land against radius as an SVG plot: one line per landing site from
// radius 3 to the map's reach, the poorest and the richest site at the reach
// drawn thick and named, the reach marked, for a browser to show.
#pragma once

#include <string>

#include "analysis/fairness.h"

// The plot's SVG text; `title` heads it (the map's name).
std::string ReachPlotSvg(GridSize grid, const Fairness& fairness, const Reach& reach, const std::string& title);
// The plot written to `name` through the safe writer; false with the reason.
bool WriteReachPlot(const char* name, GridSize grid, const Fairness& fairness, const Reach& reach,
                    const std::string& title, std::string& error);
