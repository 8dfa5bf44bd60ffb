// SPDX-License-Identifier: MIT
// Tiled's map files: the part of the TMX (XML) and TMJ (JSON) formats that a
// staggered tile map needs, read into one record and written from it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class TiledFormat : uint8_t { Tmx, Tmj };

// A custom property; its value as written in TMX ("3", "true", "text").
struct TiledProperty {
    std::string name;
    std::string type;  // "int", "bool", "string", ...
    std::string value;
};

struct TiledTile {
    uint32_t id = 0;
    std::vector<TiledProperty> properties;
};

struct TiledTileset {
    uint32_t firstGid = 1;
    std::string source;  // an external tileset's file, as the map names it; empty when embedded
    std::string name;
    int tileWidth = 0;
    int tileHeight = 0;
    int tileCount = 0;
    int columns = 0;
    std::string image;        // the picture, relative to the file that names it
    int imageWidth = 0;
    int imageHeight = 0;
    std::string transparent;  // "ff00ff": that colour is see-through; empty for none
    std::vector<TiledTile> tiles;  // the tiles that carry properties
};

struct TiledLayer {
    std::string name;
    std::string kind = "tilelayer";  // or "objectgroup", "imagelayer"; group layers are read through
    bool visible = true;
    bool locked = false;
    int offsetX = 0;
    int offsetY = 0;
    std::vector<TiledProperty> properties;
    std::vector<uint32_t> gids;  // a tile layer's width x height tiles, row by row, flip bits kept
};

struct TiledMap {
    std::string orientation = "staggered";
    std::string renderOrder = "right-down";
    std::string staggerAxis = "y";
    std::string staggerIndex = "odd";
    int width = 0;   // in tiles
    int height = 0;
    int tileWidth = 64;
    int tileHeight = 32;
    bool infinite = false;
    std::vector<TiledProperty> properties;
    std::vector<TiledTileset> tilesets;
    std::vector<TiledLayer> layers;  // bottom to top
};

// Tiled keeps a tile's flips in the top bits of its global id.
constexpr uint32_t tiledFlipBits = 0xF0000000u;

// The text of an external tileset file named by a map (its `source`); false
// with a reason when it cannot be read.
using TilesetFileReader = std::function<bool(const std::string& source, std::string& text, std::string& error)>;

// Asked with the map's size in tiles before any layer is read; false with
// a reason refuses the map.
using TiledSizeCheck = std::function<bool(int width, int height, std::string& error)>;

// Reads a map's text. Layers inside group layers are listed in drawing
// order. Tile layer data may be CSV, plain <tile> elements, JSON arrays or
// base64, uncompressed or with zlib or gzip. False with a one-line reason:
// malformed text, zstd compression, an infinite map, a layer whose tiles do
// not fill it, or a tileset file that cannot be read.
bool ReadTiledMap(const std::string& text, TiledFormat format, const TilesetFileReader& readTileset,
                  const TiledSizeCheck& acceptSize, TiledMap& out, std::string& error);

// The map as Tiled 1.8 writes it: tilesets embedded, tile data as CSV (TMX)
// or arrays (TMJ).
std::string FormatTiledMap(const TiledMap& map, TiledFormat format);

// The first property of that name, or null.
const TiledProperty* FindProperty(const std::vector<TiledProperty>& properties, const char* name);

// A name or value from the file as messages show it: "" for an empty one,
// so that no message holds an empty word.
std::string Shown(const std::string& text);
