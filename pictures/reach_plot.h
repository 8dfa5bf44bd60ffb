// SPDX-License-Identifier: MIT
// Flat land against radius as an SVG plot: one line per landing site from
// radius 3 to the map's reach, the poorest and the richest site at the reach
// drawn thick and named, the reach marked, for a browser to show.
#pragma once

#include <string>

#include "analysis/fairness.h"

// What both pictures of the plot show, worked out once.
struct ReachPlotPlan {
    int first = 0, last = 0;  // the radii the x axis runs over
    int xStep = 1;            // radii between ticks
    long yTop = 1, yStep = 1;  // flat cells: the top of the y axis, between ticks
    bool compared = false;    // two sites or more to compare
    size_t poorest = 0, richest = 0;  // at the reach: two sites apart even when all are equal
    std::string subtitle;     // the sites, the reach, the lowest ratio and where
};
ReachPlotPlan PlanReachPlot(const Fairness& fairness, const Reach& reach);
// "x,y (player k)" or "x,y (no owner)".
std::string ReachPlotSiteName(const SiteFairness& site);
// A colour per site spread round the colour wheel by the golden angle, so
// sites listed next to each other differ most; mid lightness reads on white.
void ReachPlotSiteColour(size_t index, int rgb[3]);

// The plot's SVG text; `title` heads it (the map's name).
std::string ReachPlotSvg(GridSize grid, const Fairness& fairness, const Reach& reach, const std::string& title);
// The plot written to `name` through the safe writer, as a PNG picture when
// the name ends in .png and as SVG otherwise; false with the reason.
bool WriteReachPlot(const char* name, GridSize grid, const Fairness& fairness, const Reach& reach,
                    const std::string& title, std::string& error);
