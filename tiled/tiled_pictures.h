// SPDX-License-Identifier: MIT
// The tileset pictures of a Tiled export, composed from the editor's artwork
// files: each tile as the editor draws it, markers recoloured per player as
// the editor recolours them (Tiled cannot), magenta left as the see-through
// colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/png_file.h"
#include "pictures/png_read.h"
#include "tiled/tiled_mapping.h"

// The marker colour of the artwork, which the player's colour replaces.
constexpr uint8_t markerRgb[3] = {255, 200, 120};

struct TileArtwork {
    RgbPicture ground[highestHeight - lowestHeight + 1];  // lowestHeight first
    RgbPicture border;
    RgbPicture territory;
    RgbPicture grid;
    RgbPicture landingSite;
    // The player colour table, each entry's low bytes as the editor uses
    // them, and last the grey of owners past the table.
    std::vector<std::array<uint8_t, 3>> colours;
};

// The tile picture for each look and the player colours, from the editor's
// artwork folder `assetDir`; false with a reason naming the file when a
// tile cannot be read or is not 64 x 32 pixels.
bool ReadTileArtwork(const std::string& assetDir, TileArtwork& out, std::string& error);

// The picture's pixels: `columns` tiles a row, 3 bytes a pixel, row by row.
std::vector<uint8_t> ComposeTilesetPicture(const TilesetPicture& picture, const TileArtwork& artwork, int& width,
                                           int& height);

// Composes and writes the picture through the safe writer: an existing file
// of that name keeps its content until the new one is complete.
bool WriteTilesetPicture(const TilesetPicture& picture, const TileArtwork& artwork, const std::string& fileName,
                         std::string& error, PngCompression compression = PngCompression::Fast);
