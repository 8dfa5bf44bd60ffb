// SPDX-License-Identifier: MIT
// A map as a Tiled staggered map and back. Cell (x, y) is Tiled's tile
// (x div 2, y) of a W/2 x H map (stagger axis y, odd rows shifted), and tile
// (c, r) is cell (2c + r mod 2, r). Every tile says what it means in its
// properties (height, owner, site), so reading never depends on tile ids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/map_model.h"
#include "tiled/tiled_map.h"

// What a slot of a tileset picture shows.
enum class TileLookKind : uint8_t { Blank, Ground, Border, Territory, Grid, LandingSite };

struct TileLook {
    TileLookKind kind = TileLookKind::Blank;
    int level = 0;   // Ground: the level drawn, lowestHeight .. highestHeight
    int colour = 0;  // Territory, LandingSite: colour table entry, or the table's size for the grey of other owners
};

// A tileset's picture, to be written beside the map under `fileName`.
struct TilesetPicture {
    std::string fileName;
    int columns = 0;
    std::vector<TileLook> tiles;  // in tile id order
};

struct TiledExport {
    TiledMap map;
    std::vector<TilesetPicture> pictures;
};

// The property values the files carry.
constexpr const char* tiledFormatName = "mapeditor-map";
constexpr int tiledFormatVersion = 1;
// Property names that no attribute of Tiled's elements carries: loaders
// such as pytmx put a tile's and a map's properties beside their
// attributes, and "height" or "version" would lose to the tile's pixel
// height or the map's TMX version. Import reads the old names as well.
constexpr const char* heightProperty = "terrain-height";
constexpr const char* versionProperty = "format-version";

// The names of the tileset pictures of an export: `pictureStem` +
// "-terrain.png", "-owners.png", "-sites.png" and "-decoration.png".
std::vector<std::string> TilesetPictureNames(const std::string& pictureStem);

// The Tiled map of a map of a valid size holding all its cells, its tileset
// pictures named by TilesetPictureNames. `colourCount` is
// the size of the player colour table: owners whose low byte reaches past it
// are drawn grey, as the editor draws them.
TiledExport MakeTiledExport(GridSize grid, const Map& map, int colourCount, const std::string& pictureStem);

// What a Tiled map says about the cells.
struct TiledCells {
    GridSize grid{0, 0};
    Map map;                        // heights, owners and sites as painted; players when recorded
    bool playersRecorded = false;
    std::vector<uint8_t> missing;   // 1 where a cell has no terrain tile (its height then 0)
    bool hasExportedHeights = false;
    std::vector<int16_t> exportedHeights;   // the hidden layer's heights
    std::vector<uint8_t> exportedMissing;   // 1 where that layer has no tile
    std::vector<std::string> notes;         // what was read past: flipped tiles, extra layers, a resize
};

// Whether a Tiled map of width x height tiles makes a map of at most
// maxCellCount cells; a TiledSizeCheck for ReadTiledMap.
bool TiledMapFitsAMap(int width, int height, std::string& error);

// Reads the cells of a Tiled map made by MakeTiledExport, perhaps edited:
// layers by their `role` property, else by name; values from the tiles'
// properties. False with a one-line reason for another orientation or
// stagger, an odd height, a missing or doubled layer, a tile that is not
// one of ours, or properties that say another format.
bool ReadTiledCells(const TiledMap& tiled, TiledCells& out, std::string& error);
