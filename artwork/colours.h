// SPDX-License-Identifier: MIT
// The colours the artwork and its readers agree on: the two key colours of
// every picture, the player colour table and the main colour of each
// level's tile. Uses nothing else of the project.
#pragma once

#include <cstdint>

struct RgbColour {
    uint8_t r, g, b;
};

// Transparent wherever a picture is blitted with its colour key.
constexpr RgbColour keyColour{255, 0, 255};
// Marks the pixels repainted in a player's colour.
constexpr RgbColour markerColour{255, 200, 120};

// The table in PColors.txt: red, green, blue for player ids 0 .. 31.
constexpr int playerColourCount = 32;
// Owners beyond the table (maps of more than 32 players, or odd files) all
// share one neutral grey, so they read as "some other player" instead of
// borrowing the colour of a real one.
constexpr uint8_t unknownOwnerGrey = 128;

// Reads `dir`/PColors.txt into `colours`; entries that cannot be read (a
// missing file, too few numbers, a word) keep their value. Returns how many
// entries were read whole: playerColourCount for a complete table.
int ReadPlayerColours(const char* dir, int colours[playerColourCount][3]);
// The colour the editor gives an owner: the low 8 bits of the id pick the
// table entry, the low 8 bits of each value count, owners past the table
// are grey.
RgbColour OwnerColour(int owner, const int colours[playerColourCount][3]);

// The main colour of each level's tile, lowest level first: what a picture
// of a cell per block shows for its height.
constexpr RgbColour levelColours[] = {
    {21, 44, 106},   {30, 71, 147}, {48, 110, 186}, {86, 165, 207},  // deep water .. shallows
    {208, 188, 130}, {88, 149, 55}, {56, 130, 49},  {142, 136, 129},  // sand, grass, forest, rock
    {219, 227, 239},                                                  // snow
};
