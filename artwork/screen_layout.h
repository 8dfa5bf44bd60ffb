// SPDX-License-Identifier: MIT
// The editor's fixed screen: the map view on top, the panel below it. Every
// place on the screen the editor uses is named here.
#pragma once

constexpr int screenWidth = 800;
constexpr int screenHeight = 600;
constexpr int screenDepth = 32;       // bits per pixel
constexpr int panelTop = 400;         // the map view is y 0 .. 399
constexpr int panelHeight = screenHeight - panelTop;
constexpr int panelLineStep = 16;     // every panel text line is 16 pixels high

// Prompts and their fields: line k of a command's dialogue is at
// promptLine + k * panelLineStep.
constexpr int promptLine = 484;
constexpr int PromptLine(int k) { return promptLine + k * panelLineStep; }
// The five help and status lines fill the bottom of the panel.
constexpr int helpLineCount = 5;
constexpr int helpLine = screenHeight - helpLineCount * panelLineStep;  // 520
constexpr int HelpLine(int k) { return helpLine + k * panelLineStep; }

// The minimap has the panel's right 200 x 200 corner.
constexpr int minimapBox = 200;
constexpr int minimapX = screenWidth - minimapBox;  // 600
constexpr int minimapY = panelTop;

// The view window: columns and rows it spans from its origin.
constexpr int viewColumns = 24;
constexpr int viewRows = 24;
constexpr int viewPixelHeight = panelTop;

// Edge scrolling: the left and top zones reach 10 pixels in from the edge,
// the right zone starts 10 pixels in, and the bottom zone is a band 10
// pixels either side of the border between the view and the panel.
constexpr int scrollZoneDepth = 10;
constexpr int leftZoneEnd = scrollZoneDepth;                          // x <= 10
constexpr int topZoneEnd = scrollZoneDepth;                           // y <= 10
constexpr int rightZoneStart = screenWidth - 1 - scrollZoneDepth;     // x > 789
constexpr int bottomBandTop = panelTop - scrollZoneDepth;             // 390
constexpr int bottomBandBottom = panelTop + scrollZoneDepth;          // 410
