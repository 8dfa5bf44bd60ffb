// SPDX-License-Identifier: MIT
// A TMX element or a TMJ object behind one small interface, so that one
// reader (tiled_map.cpp) reads the map model from either syntax. Each
// question is answered as that syntax's files mean it, and its messages
// name things as that syntax does ("<layer> has width=..." in TMX,
// "\"width\" is ..." in TMJ).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tiled/json_tree.h"
#include "tiled/tiled_map.h"
#include "tiled/xml_tree.h"

struct TiledDocument;

// An element of a TMX or TSX file, or a value of a TMJ or TSJ file (perhaps
// not an object, then without members).
struct TiledNode {
    const TiledDocument* document = nullptr;
    uint32_t index = 0;
};

// A field's name in each syntax; they differ only for a tileset's picture,
// which TMX keeps in an <image> element and TMJ in the tileset's members.
struct TiledField {
    const char* tmx;
    const char* tmj;
    TiledField(const char* both) : tmx(both), tmj(both) {}  // implicit: most names are the same in both
    TiledField(const char* tmxName, const char* tmjName) : tmx(tmxName), tmj(tmjName) {}
};

// A map or tileset file, parsed.
struct TiledDocument {
    TiledFormat format = TiledFormat::Tmx;
    XmlDocument xml;
    JsonDocument json;
};

// What the tree of one file may take beyond the file's own text: far more
// than any map needs (a 256 x 510 map written by Tiled as <tile> elements
// takes about 22 MB), and a bound on what a hostile file can make us hold.
constexpr size_t tiledTreeBudget = size_t(64) << 20;

enum class TiledFileKind : uint8_t { Map, Tileset };

// Parses `text` (taking it over) and checks that its top is a map or a
// tileset; false with a one-line reason.
bool ParseTiledDocument(std::string text, TiledFormat format, TiledFileKind kind, TiledDocument& out,
                        std::string& error);
TiledNode RootOf(const TiledDocument& document);

// The file's text, and the stretch of it that holds the node: a TMX element
// from its start tag to past its end tag, a TMJ value (without its member name).
const std::string& DocumentText(const TiledDocument& document);
void NodeExtent(TiledNode node, uint32_t& begin, uint32_t& end);

// The node's name for messages: "<layer>" in TMX, "an object" in TMJ.
std::string NodeKindName(TiledNode node);
// A text field; `fallback` when missing (or, in TMJ, not a string).
std::string NodeText(TiledNode node, TiledField field, const char* fallback = "");
// A whole number in min .. max; `fallback` when missing.
bool NodeInt(TiledNode node, TiledField field, long fallback, long min, long max, long& value, std::string& error);
// A flag: TMX's "1" and "0", TMJ's booleans and numbers; `fallback` for anything else.
bool NodeFlag(TiledNode node, TiledField field, bool fallback);
// A pixel offset, rounded to whole pixels; `value` kept when missing, false
// when it is no number.
bool NodeOffset(TiledNode node, TiledField field, int& value);

// The nodes of a kind inside `node`: TMX's child elements named `field.tmx`,
// TMJ's items of the list `field.tmj`, which must then be a list.
bool NodeList(TiledNode node, TiledField field, std::vector<TiledNode>& out, std::string& error);
// The custom properties of `owner`: TMX's <property> elements of its
// <properties>, TMJ's items of "properties".
bool PropertyNodes(TiledNode owner, std::vector<TiledNode>& out, std::string& error);
// A property's value as TMX writes it; false with a reason when the
// property named `name` is not whole.
bool PropertyValue(TiledNode property, const std::string& name, std::string& value, std::string& error);

// Calls read(part, isImage) for a tileset's picture and its tiles in the
// order the file gives them: TMX's <image> and <tile> children as they
// come, TMJ's tileset itself (whose members describe its picture) and then
// the items of "tiles". False as soon as a call is.
bool ForEachTilesetPart(TiledNode tileset, const std::function<bool(TiledNode part, bool isImage)>& read,
                        std::string& error);

// A layer as the file lists it: its kind ("tilelayer", "objectgroup",
// "imagelayer", "group", or in TMJ whatever "type" says) and its node.
struct TiledLayerNode {
    std::string kind;
    TiledNode node;
};
bool LayerNodes(TiledNode parent, std::vector<TiledLayerNode>& out, std::string& error);

// A tile layer's `count` tile numbers in any of the encodings its syntax
// allows; data longer than `count` tiles can be is refused before it is
// decoded. A TMX layer without data holds no tiles (`gids` then empty); a
// TMJ one is refused.
bool ReadLayerData(TiledNode layer, size_t count, std::vector<uint32_t>& gids, std::string& error);
