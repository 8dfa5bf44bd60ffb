// SPDX-License-Identifier: MIT
// The fourteen tiles of terrain/<index>.png and what each index shows. Every
// tile is a 64 x 32 diamond on the key colour. Uses nothing else of the
// project.
#pragma once

constexpr int terrainTileCount = 14;
// Tiles 0 .. 8 show the nine levels, the lowest first.
constexpr int levelTileCount = 9;
constexpr int borderTile = 9;
constexpr int cursorTile = 10;
constexpr int territoryTile = 11;
constexpr int gridTile = 12;
constexpr int landingSiteTile = 13;

constexpr int tileWidth = 64;
constexpr int tileHeight = 32;
