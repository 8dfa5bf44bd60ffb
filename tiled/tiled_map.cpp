// SPDX-License-Identifier: MIT
#include "tiled/tiled_map.h"

#include <charconv>

#include "tiled/json_tree.h"
#include "tiled/text_cursor.h"
#include "tiled/tiled_node.h"
#include "tiled/xml_tree.h"

namespace {

// Group layers nest; a hostile file may nest them without end.
constexpr int maxGroupDepth = 16;
// The tiles all layers may hold together, 64 MB of them: 256 full layers of
// the largest map, and a bound on what compressed layer data can unpack to.
constexpr size_t maxLayerTiles = size_t(16) << 20;

// ---- Reading, the same for TMX and TMJ (tiled_node.h answers for each) ----

// A size or count: a whole number from 0 to `max`, 0 when missing.
bool ReadSize(TiledNode node, TiledField field, long max, int& size, std::string& error) {
    long value;
    if (!NodeInt(node, field, 0, 0, max, value, error)) return false;
    size = int(value);
    return true;
}

bool ReadProperties(TiledNode owner, std::vector<TiledProperty>& out, std::string& error) {
    std::vector<TiledNode> nodes;
    if (!PropertyNodes(owner, nodes, error)) return false;
    for (const TiledNode& p : nodes) {
        TiledProperty property;
        property.name = NodeText(p, "name");
        property.type = NodeText(p, "type", "string");
        if (!PropertyValue(p, property.name, property.value, error)) return false;
        out.push_back(std::move(property));
    }
    return true;
}

bool ReadTile(TiledNode node, TiledTile& tile, std::string& error) {
    long id;
    if (!NodeInt(node, "id", -1, 0, 0x0FFFFFFF, id, error)) return false;
    if (id < 0) {
        error = node.document->format == TiledFormat::Tmx ? "a <tile> without an id" : "a tile without an id";
        return false;
    }
    tile.id = uint32_t(id);
    return ReadProperties(node, tile.properties, error);
}

bool ReadTileset(TiledNode node, TiledTileset& out, std::string& error) {
    if (!ReadSize(node, "tilewidth", 1 << 20, out.tileWidth, error) ||
        !ReadSize(node, "tileheight", 1 << 20, out.tileHeight, error) ||
        !ReadSize(node, "tilecount", 1 << 30, out.tileCount, error) ||
        !ReadSize(node, "columns", 1 << 30, out.columns, error))
        return false;
    out.name = NodeText(node, "name");
    return ForEachTilesetPart(
        node,
        [&](TiledNode part, bool isImage) {
            if (!isImage) {
                out.tiles.emplace_back();
                return ReadTile(part, out.tiles.back(), error);
            }
            out.image = NodeText(part, {"source", "image"});
            // TMJ writes the colour as "#ff00ff", TMX as "ff00ff"; Tiled reads both either way.
            out.transparent = NodeText(part, {"trans", "transparentcolor"});
            if (!out.transparent.empty() && out.transparent[0] == '#') out.transparent.erase(0, 1);
            return ReadSize(part, {"width", "imagewidth"}, 1 << 30, out.imageWidth, error) &&
                   ReadSize(part, {"height", "imageheight"}, 1 << 30, out.imageHeight, error);
        },
        error);
}

// An external tileset, read by its content's syntax whatever its name.
bool ReadTilesetFile(const std::string& source, const TilesetFileReader& readTileset, TiledTileset& out,
                     std::string& error) {
    std::string text, why;
    TiledDocument document;
    TiledFormat format = TiledFormat::Tmx;
    if (readTileset(source, text, why) && TiledFormatOf(text, format, why) &&
        ParseTiledDocument(std::move(text), format, TiledFileKind::Tileset, document, why) &&
        ReadTileset(RootOf(document), out, why))
        return true;
    error = "tileset " + ShownText(source) + ": " + why;
    return false;
}

bool ReadTilesets(TiledNode root, const TilesetFileReader& readTileset, std::vector<TiledTileset>& out,
                  std::string& error) {
    std::vector<TiledNode> nodes;
    if (!NodeList(root, {"tileset", "tilesets"}, nodes, error)) return false;
    for (const TiledNode& node : nodes) {
        TiledTileset tileset;
        long firstGid;
        if (!NodeInt(node, "firstgid", 0, 1, 0x0FFFFFFF, firstGid, error)) return false;
        if (firstGid == 0) {
            error = "a tileset without a firstgid";
            return false;
        }
        tileset.firstGid = uint32_t(firstGid);
        tileset.source = NodeText(node, "source");
        if (!tileset.source.empty() ? !ReadTilesetFile(tileset.source, readTileset, tileset, error)
                                    : !ReadTileset(node, tileset, error))
            return false;
        out.push_back(std::move(tileset));
    }
    return true;
}

bool ReadLayer(const TiledLayerNode& from, const TiledMap& map, size_t& tilesRead, TiledLayer& layer,
               std::string& error) {
    const TiledNode node = from.node;
    layer.name = NodeText(node, "name");
    layer.kind = from.kind;
    layer.visible = NodeFlag(node, "visible", true);
    layer.locked = NodeFlag(node, "locked", false);
    if (!NodeOffset(node, "offsetx", layer.offsetX) || !NodeOffset(node, "offsety", layer.offsetY)) {
        error = "layer " + ShownText(layer.name) + " has an offset that is not a number";
        return false;
    }
    if (!ReadProperties(node, layer.properties, error)) return false;
    if (layer.kind != "tilelayer") return true;
    long width, height;
    if (!NodeInt(node, "width", map.width, 0, 1L << 30, width, error) ||
        !NodeInt(node, "height", map.height, 0, 1L << 30, height, error))
        return false;
    if (width != map.width || height != map.height) {
        error = "layer " + ShownText(layer.name) + " is " + std::to_string(width) + " x " + std::to_string(height) +
                " tiles, the map " + std::to_string(map.width) + " x " + std::to_string(map.height);
        return false;
    }
    const size_t count = size_t(map.width) * size_t(map.height);
    if (tilesRead + count > maxLayerTiles) {
        error = "the layers hold more than " + std::to_string(maxLayerTiles) + " tiles together, more than any map needs";
        return false;
    }
    if (!ReadLayerData(node, count, layer.gids, error)) {
        error = "layer " + ShownText(layer.name) + ": " + error;
        return false;
    }
    tilesRead += layer.gids.size();
    return true;
}

// Group layers are read through: their layers join the list in drawing order.
bool ReadLayers(TiledNode parent, const TiledMap& map, int depth, size_t& tilesRead, std::vector<TiledLayer>& out,
                std::string& error) {
    if (depth > maxGroupDepth) {
        error = "group layers nested too deep";
        return false;
    }
    std::vector<TiledLayerNode> nodes;
    if (!LayerNodes(parent, nodes, error)) return false;
    for (const TiledLayerNode& node : nodes) {
        if (node.kind == "group") {
            if (!ReadLayers(node.node, map, depth + 1, tilesRead, out, error)) return false;
            continue;
        }
        TiledLayer layer;
        if (!ReadLayer(node, map, tilesRead, layer, error)) return false;
        out.push_back(std::move(layer));
    }
    return true;
}

// The map's own settings, before anything its size decides is read.
bool ReadMapHeader(TiledNode root, TiledMap& out, std::string& error) {
    out.orientation = NodeText(root, "orientation");
    out.renderOrder = NodeText(root, "renderorder", "right-down");
    out.staggerAxis = NodeText(root, "staggeraxis");
    out.staggerIndex = NodeText(root, "staggerindex");
    if (!ReadSize(root, "width", 1L << 30, out.width, error) || !ReadSize(root, "height", 1L << 30, out.height, error) ||
        !ReadSize(root, "tilewidth", 1L << 20, out.tileWidth, error) ||
        !ReadSize(root, "tileheight", 1L << 20, out.tileHeight, error))
        return false;
    out.infinite = NodeFlag(root, "infinite", false);
    return true;
}

// ---- Writing ----

void AppendProperty(std::string& out, const TiledProperty& p, TiledFormat format, const char* indent) {
    if (format == TiledFormat::Tmx) {
        out += indent;
        out += "<property name=\"";
        AppendXmlEscaped(out, p.name);
        out += "\"";
        if (p.type != "string") out += " type=\"" + p.type + "\"";
        out += " value=\"";
        AppendXmlEscaped(out, p.value);
        out += "\"/>\n";
        return;
    }
    out += indent;
    out += "{\"name\": ";
    AppendJsonString(out, p.name);
    out += ", \"type\": ";
    AppendJsonString(out, p.type);
    out += ", \"value\": ";
    if (p.type == "int" || p.type == "float" || p.type == "bool") out += p.value;
    else AppendJsonString(out, p.value);
    out += "}";
}

void AppendProperties(std::string& out, const std::vector<TiledProperty>& properties, TiledFormat format,
                      const std::string& indent) {
    if (properties.empty()) return;
    if (format == TiledFormat::Tmx) {
        out += indent + "<properties>\n";
        for (const TiledProperty& p : properties) AppendProperty(out, p, format, (indent + " ").c_str());
        out += indent + "</properties>\n";
        return;
    }
    // No comma after the list: the caller knows whether a member follows.
    out += indent + "\"properties\": [\n";
    for (size_t i = 0; i < properties.size(); ++i) {
        AppendProperty(out, properties[i], format, (indent + "  ").c_str());
        out += i + 1 < properties.size() ? ",\n" : "\n";
    }
    out += indent + "]";
}

void AppendNumber(std::string& out, long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Rows of numbers, comma-separated, one row a line; Tiled's CSV layout.
void AppendGidRows(std::string& out, const std::vector<uint32_t>& gids, int width, const char* indent) {
    for (size_t i = 0; i < gids.size(); ++i) {
        if (i % size_t(width) == 0) out += indent;
        AppendNumber(out, long(gids[i]));
        const bool last = i + 1 == gids.size();
        if (!last) out += ',';
        if ((i + 1) % size_t(width) == 0 || last) out += '\n';
    }
}

std::string FormatTmx(const TiledMap& map) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"" + map.orientation + "\" renderorder=\"" +
           map.renderOrder + "\" width=\"" + std::to_string(map.width) + "\" height=\"" + std::to_string(map.height) +
           "\" tilewidth=\"" + std::to_string(map.tileWidth) + "\" tileheight=\"" + std::to_string(map.tileHeight) +
           "\" infinite=\"" + (map.infinite ? "1" : "0") + "\" staggeraxis=\"" + map.staggerAxis +
           "\" staggerindex=\"" + map.staggerIndex + "\" nextlayerid=\"" + std::to_string(map.layers.size() + 1) +
           "\" nextobjectid=\"1\">\n";
    AppendProperties(out, map.properties, TiledFormat::Tmx, " ");
    for (const TiledTileset& t : map.tilesets) {
        out += " <tileset firstgid=\"" + std::to_string(t.firstGid) + "\" name=\"";
        AppendXmlEscaped(out, t.name);
        out += "\" tilewidth=\"" + std::to_string(t.tileWidth) + "\" tileheight=\"" + std::to_string(t.tileHeight) +
               "\" tilecount=\"" + std::to_string(t.tileCount) + "\" columns=\"" + std::to_string(t.columns) + "\">\n";
        out += "  <image source=\"";
        AppendXmlEscaped(out, t.image);
        out += "\"";
        if (!t.transparent.empty()) out += " trans=\"" + t.transparent + "\"";
        out += " width=\"" + std::to_string(t.imageWidth) + "\" height=\"" + std::to_string(t.imageHeight) + "\"/>\n";
        for (const TiledTile& tile : t.tiles) {
            out += "  <tile id=\"" + std::to_string(tile.id) + "\">\n";
            AppendProperties(out, tile.properties, TiledFormat::Tmx, "   ");
            out += "  </tile>\n";
        }
        out += " </tileset>\n";
    }
    for (size_t i = 0; i < map.layers.size(); ++i) {
        const TiledLayer& layer = map.layers[i];
        out += " <layer id=\"" + std::to_string(i + 1) + "\" name=\"";
        AppendXmlEscaped(out, layer.name);
        out += "\" width=\"" + std::to_string(map.width) + "\" height=\"" + std::to_string(map.height) + "\"";
        if (!layer.visible) out += " visible=\"0\"";
        if (layer.locked) out += " locked=\"1\"";
        if (layer.offsetX != 0) out += " offsetx=\"" + std::to_string(layer.offsetX) + "\"";
        if (layer.offsetY != 0) out += " offsety=\"" + std::to_string(layer.offsetY) + "\"";
        out += ">\n";
        AppendProperties(out, layer.properties, TiledFormat::Tmx, "  ");
        out += "  <data encoding=\"csv\">\n";
        AppendGidRows(out, layer.gids, map.width, "");
        out += "</data>\n </layer>\n";
    }
    out += "</map>\n";
    return out;
}

std::string FormatTmj(const TiledMap& map) {
    std::string out = "{\n";
    out += " \"type\": \"map\",\n \"version\": \"1.8\",\n \"tiledversion\": \"1.8.2\",\n";
    out += " \"orientation\": ";
    AppendJsonString(out, map.orientation);
    out += ",\n \"renderorder\": ";
    AppendJsonString(out, map.renderOrder);
    out += ",\n \"staggeraxis\": ";
    AppendJsonString(out, map.staggerAxis);
    out += ",\n \"staggerindex\": ";
    AppendJsonString(out, map.staggerIndex);
    out += ",\n \"width\": " + std::to_string(map.width) + ",\n \"height\": " + std::to_string(map.height) +
           ",\n \"tilewidth\": " + std::to_string(map.tileWidth) + ",\n \"tileheight\": " +
           std::to_string(map.tileHeight) + ",\n \"infinite\": " + (map.infinite ? "true" : "false") +
           ",\n \"compressionlevel\": -1,\n \"nextlayerid\": " + std::to_string(map.layers.size() + 1) +
           ",\n \"nextobjectid\": 1,\n";
    AppendProperties(out, map.properties, TiledFormat::Tmj, " ");
    if (!map.properties.empty()) out += ",\n";
    out += " \"tilesets\": [\n";
    for (size_t s = 0; s < map.tilesets.size(); ++s) {
        const TiledTileset& t = map.tilesets[s];
        out += "  {\n   \"firstgid\": " + std::to_string(t.firstGid) + ",\n   \"name\": ";
        AppendJsonString(out, t.name);
        out += ",\n   \"tilewidth\": " + std::to_string(t.tileWidth) + ",\n   \"tileheight\": " +
               std::to_string(t.tileHeight) + ",\n   \"tilecount\": " + std::to_string(t.tileCount) +
               ",\n   \"columns\": " + std::to_string(t.columns) + ",\n   \"margin\": 0,\n   \"spacing\": 0,\n";
        out += "   \"image\": ";
        AppendJsonString(out, t.image);
        out += ",\n   \"imagewidth\": " + std::to_string(t.imageWidth) + ",\n   \"imageheight\": " +
               std::to_string(t.imageHeight) + ",\n";
        if (!t.transparent.empty()) out += "   \"transparentcolor\": \"#" + t.transparent + "\",\n";
        out += "   \"tiles\": [\n";
        for (size_t i = 0; i < t.tiles.size(); ++i) {
            out += "    {\n     \"id\": " + std::to_string(t.tiles[i].id);
            if (!t.tiles[i].properties.empty()) out += ",\n";
            AppendProperties(out, t.tiles[i].properties, TiledFormat::Tmj, "     ");
            out += "\n    }";
            out += i + 1 < t.tiles.size() ? ",\n" : "\n";
        }
        out += "   ]\n  }";
        out += s + 1 < map.tilesets.size() ? ",\n" : "\n";
    }
    out += " ],\n \"layers\": [\n";
    for (size_t i = 0; i < map.layers.size(); ++i) {
        const TiledLayer& layer = map.layers[i];
        out += "  {\n   \"type\": \"tilelayer\",\n   \"id\": " + std::to_string(i + 1) + ",\n   \"name\": ";
        AppendJsonString(out, layer.name);
        out += ",\n   \"x\": 0,\n   \"y\": 0,\n   \"width\": " + std::to_string(map.width) + ",\n   \"height\": " +
               std::to_string(map.height) + ",\n   \"opacity\": 1,\n   \"visible\": " +
               (layer.visible ? "true" : "false") + ",\n";
        if (layer.locked) out += "   \"locked\": true,\n";
        if (layer.offsetX != 0) out += "   \"offsetx\": " + std::to_string(layer.offsetX) + ",\n";
        if (layer.offsetY != 0) out += "   \"offsety\": " + std::to_string(layer.offsetY) + ",\n";
        AppendProperties(out, layer.properties, TiledFormat::Tmj, "   ");
        if (!layer.properties.empty()) out += ",\n";
        out += "   \"data\": [\n";
        AppendGidRows(out, layer.gids, map.width, "    ");
        out += "   ]\n  }";
        out += i + 1 < map.layers.size() ? ",\n" : "\n";
    }
    out += " ]\n}\n";
    return out;
}

}  // namespace

bool ReadTiledMap(std::string text, TiledFormat format, const TilesetFileReader& readTileset,
                  const TiledSizeCheck& acceptSize, TiledMap& out, std::string& error) {
    out = TiledMap();
    TiledDocument document;
    if (!ParseTiledDocument(std::move(text), format, TiledFileKind::Map, document, error)) return false;
    const TiledNode root = RootOf(document);
    size_t tilesRead = 0;
    return ReadMapHeader(root, out, error) &&
           (!out.infinite || (error = "it is an infinite map; mapeditor-tool reads fixed-size maps", false)) &&
           acceptSize(out.width, out.height, error) && ReadProperties(root, out.properties, error) &&
           ReadTilesets(root, readTileset, out.tilesets, error) &&
           ReadLayers(root, out, 0, tilesRead, out.layers, error);
}

bool TiledFormatOf(const std::string& text, TiledFormat& format, std::string& error) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const bool utf16 = text.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                                            (bytes[0] == 0xFE && bytes[1] == 0xFF) || bytes[0] == 0 || bytes[1] == 0);
    if (utf16) {
        error = "the file is UTF-16 (or holds NUL bytes): Tiled's files are UTF-8; save it as UTF-8";
        return false;
    }
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.find_first_not_of(" \t\r\n", 3) : first;
    const char c = start == std::string::npos ? '\0' : text[start];
    if (c == '<') {
        format = TiledFormat::Tmx;
        return true;
    }
    if (c == '{' || c == '[' || c == '"') {
        format = TiledFormat::Tmj;
        return true;
    }
    error = c == '\0' ? "the file is empty" : "neither XML (TMX, TSX) nor JSON (TMJ, TSJ) by its content";
    return false;
}

std::string FormatTiledMap(const TiledMap& map, TiledFormat format) {
    return format == TiledFormat::Tmx ? FormatTmx(map) : FormatTmj(map);
}

const TiledProperty* FindProperty(const std::vector<TiledProperty>& properties, const char* name) {
    for (const TiledProperty& p : properties) {
        if (p.name == name) return &p;
    }
    return nullptr;
}
