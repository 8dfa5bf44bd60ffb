// The editor's fixed screen: the map view on top, the panel below it.
#pragma once

constexpr int screenWidth = 800;
constexpr int screenHeight = 600;
constexpr int screenDepth = 32;       // bits per pixel
constexpr int panelTop = 400;         // the map view is y 0 .. 399
constexpr int panelHeight = screenHeight - panelTop;
constexpr int panelLineStep = 16;     // every panel text line is 16 pixels high
