// SPDX-License-Identifier: MIT
// The flat-land plot of reach_plot.h as a PNG picture, for viewers that show
// no SVG: the same lines, marks and legend, drawn with the small bitmap font
// of plot_font.h.
#pragma once

#include <string>

#include "analysis/fairness.h"
#include "pictures/plot_font.h"

constexpr int plotPngWidth = 1280, plotPngHeight = 800;

// The plot drawn into a canvas of plotPngWidth x plotPngHeight.
RgbCanvas DrawReachPlot(const Fairness& fairness, const Reach& reach, const std::string& title);
// The plot written to `name` through the PNG writer; false with the reason.
bool WriteReachPlotPng(const char* name, GridSize grid, const Fairness& fairness, const Reach& reach,
                       const std::string& title, std::string& error);
