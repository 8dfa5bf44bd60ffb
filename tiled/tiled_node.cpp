// SPDX-License-Identifier: MIT
#include "tiled/tiled_node.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tiled/tile_data.h"

namespace {

bool ParseLong(const std::string& text, long& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && first != last;
}

// Offsets may be written with a fraction; the grid only ever needs whole pixels.
bool ParseOffset(const std::string& text, int& value) {
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(parsed) || std::fabs(parsed) > 1e9) return false;
    value = int(std::lround(parsed));
    return true;
}

// A number as TMX would write it: whole numbers without a fraction.
std::string JsonNumberText(double number) {
    if (std::fabs(number) < 9e15 && number == std::floor(number)) return std::to_string(static_cast<long long>(number));
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

// Built only for a message: NodeInt reads every tile of a TMX layer kept as <tile> elements.
std::string RangeText(long min, long max) {
    return " a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

bool IsJsonList(const JsonValue& value) { return value.type == JsonType::Array && value.numbers.empty(); }

// The members of a TMJ list of objects; none when the member is missing.
bool JsonList(const JsonValue& object, const char* key, std::vector<TiledNode>& out, std::string& error) {
    out.clear();
    const JsonValue* list = JsonMember(object, key);
    if (list == nullptr) return true;
    if (!IsJsonList(*list)) {
        error = std::string("\"") + key + "\" is not a list of " + key;
        return false;
    }
    for (const JsonValue& item : list->items) out.push_back(TiledNode{nullptr, &item});
    return true;
}

bool ReadXmlData(const XmlElement& layer, size_t count, std::vector<uint32_t>& gids, std::string& error) {
    const XmlElement* data = nullptr;
    for (const XmlElement& child : layer.children) {
        if (child.name == "data") data = &child;
    }
    if (data == nullptr) {
        gids.assign(count, 0);
        return true;
    }
    const TiledNode node{data, nullptr};
    const std::string encoding = NodeText(node, "encoding");
    if (encoding == "csv") return DecodeCsvGids(data->text, count, gids, error);
    if (encoding == "base64") return DecodeBase64Gids(data->text, NodeText(node, "compression"), count, gids, error);
    if (!encoding.empty()) {
        error = "its tiles are encoded as " + encoding + ", which mapeditor-tool cannot read";
        return false;
    }
    gids.clear();
    for (const XmlElement& tile : data->children) {
        if (tile.name == "chunk") {
            error = "its tiles are stored in chunks, as in an infinite map";
            return false;
        }
        if (tile.name != "tile") continue;
        long gid;
        if (!NodeInt(TiledNode{&tile, nullptr}, "gid", 0, 0, 0xFFFFFFFFL, gid, error) ||
            !AddGid(uint32_t(gid), count, gids, error))
            return false;
    }
    return CheckGidCount(gids.size(), count, error);
}

bool ReadJsonData(const JsonValue& layer, size_t count, std::vector<uint32_t>& gids, std::string& error) {
    const JsonValue* data = JsonMember(layer, "data");
    if (data == nullptr) {
        error = JsonMember(layer, "chunks") != nullptr ? "its tiles are stored in chunks, as in an infinite map"
                                                       : "it has no tile data";
        return false;
    }
    const TiledNode node{nullptr, &layer};
    if (data->type == JsonType::String) {
        if (NodeText(node, "encoding") != "base64") {
            error = "its tile data is a string but not base64";
            return false;
        }
        return DecodeBase64Gids(data->text, NodeText(node, "compression"), count, gids, error);
    }
    if (data->type != JsonType::Array || !data->items.empty() || data->numbers.size() != count) {
        error = "its tile data is not a list of " + std::to_string(count) + " tile numbers";
        return false;
    }
    gids.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const double gid = data->numbers[i];
        if (gid < 0 || gid > 4294967295.0 || gid != std::floor(gid)) {
            error = "its tile data holds something other than tile numbers";
            return false;
        }
        gids[i] = uint32_t(gid);
    }
    return true;
}

}  // namespace

bool ParseTiledDocument(const std::string& text, TiledFormat format, TiledFileKind kind, TiledDocument& out,
                        std::string& error) {
    out.format = format;
    const bool map = kind == TiledFileKind::Map;
    if (format == TiledFormat::Tmx) {
        if (!ParseXml(text, out.xml, error)) return false;
        if (out.xml.name == (map ? "map" : "tileset")) return true;
        error = map ? "not a TMX map: its top element is <" + out.xml.name + ">" : "not a TSX tileset";
        return false;
    }
    if (!ParseJson(text, out.json, error)) return false;
    const JsonValue* type = JsonMember(out.json, "type");
    if (out.json.type == JsonType::Object && (!map || type == nullptr || NodeText(RootOf(out), "type") == "map"))
        return true;
    error = map ? "not a TMJ map" : "not a JSON tileset";
    return false;
}

TiledNode RootOf(const TiledDocument& document) {
    return document.format == TiledFormat::Tmx ? TiledNode{&document.xml, nullptr} : TiledNode{nullptr, &document.json};
}

std::string NodeText(TiledNode node, TiledField field, const char* fallback) {
    if (node.element != nullptr) {
        const std::string* text = XmlAttribute(*node.element, field.tmx);
        return text != nullptr ? *text : std::string(fallback);
    }
    const JsonValue* member = JsonMember(*node.object, field.tmj);
    return member != nullptr && member->type == JsonType::String ? member->text : std::string(fallback);
}

bool NodeInt(TiledNode node, TiledField field, long fallback, long min, long max, long& value, std::string& error) {
    if (node.element != nullptr) {
        const std::string* text = XmlAttribute(*node.element, field.tmx);
        if (text == nullptr) {
            value = fallback;
            return true;
        }
        if (ParseLong(*text, value) && value >= min && value <= max) return true;
        error = "<" + node.element->name + "> has " + field.tmx + "=\"" + *text + "\", not" + RangeText(min, max);
        return false;
    }
    const JsonValue* member = JsonMember(*node.object, field.tmj);
    if (member == nullptr) {
        value = fallback;
        return true;
    }
    if (member->type == JsonType::Number && member->number == std::floor(member->number) &&
        member->number >= double(min) && member->number <= double(max)) {
        value = long(member->number);
        return true;
    }
    error = std::string("\"") + field.tmj + "\" is not" + RangeText(min, max);
    return false;
}

bool NodeFlag(TiledNode node, TiledField field, bool fallback) {
    if (node.element != nullptr) {
        const std::string* text = XmlAttribute(*node.element, field.tmx);
        return text == nullptr || (*text != "0" && *text != "1") ? fallback : *text == "1";
    }
    const JsonValue* member = JsonMember(*node.object, field.tmj);
    if (member == nullptr) return fallback;
    if (member->type == JsonType::Bool) return member->boolean;
    if (member->type == JsonType::Number) return member->number != 0;
    return fallback;
}

bool NodeOffset(TiledNode node, TiledField field, int& value) {
    if (node.element != nullptr) {
        const std::string* text = XmlAttribute(*node.element, field.tmx);
        return text == nullptr || ParseOffset(*text, value);
    }
    const JsonValue* member = JsonMember(*node.object, field.tmj);
    if (member == nullptr) return true;
    if (member->type != JsonType::Number || std::fabs(member->number) > 1e9) return false;
    value = int(std::lround(member->number));
    return true;
}

bool NodeList(TiledNode node, TiledField field, std::vector<TiledNode>& out, std::string& error) {
    if (node.object != nullptr) return JsonList(*node.object, field.tmj, out, error);
    out.clear();
    for (const XmlElement& child : node.element->children) {
        if (child.name == field.tmx) out.push_back(TiledNode{&child, nullptr});
    }
    return true;
}

bool PropertyNodes(TiledNode owner, std::vector<TiledNode>& out, std::string& error) {
    if (owner.object != nullptr) return JsonList(*owner.object, "properties", out, error);
    out.clear();
    for (const XmlElement& child : owner.element->children) {
        if (child.name != "properties") continue;
        for (const XmlElement& p : child.children) {
            if (p.name == "property") out.push_back(TiledNode{&p, nullptr});
        }
    }
    return true;
}

bool PropertyValue(TiledNode property, const std::string& name, std::string& value, std::string& error) {
    if (property.element != nullptr) {
        // A multi-line string is kept as the element's text.
        const std::string* attribute = XmlAttribute(*property.element, "value");
        value = attribute != nullptr ? *attribute : property.element->text;
        if (!name.empty()) return true;
        error = "a property without a name";
        return false;
    }
    const JsonValue* member = JsonMember(*property.object, "value");
    if (name.empty() || member == nullptr) {
        error = "a property without a name or a value";
        return false;
    }
    if (member->type == JsonType::Number) value = JsonNumberText(member->number);
    else if (member->type == JsonType::Bool) value = member->boolean ? "true" : "false";
    else if (member->type == JsonType::String) value = member->text;
    return true;
}

bool ForEachTilesetPart(TiledNode tileset, const std::function<bool(TiledNode part, bool isImage)>& read,
                        std::string& error) {
    if (tileset.object != nullptr) {
        std::vector<TiledNode> tiles;
        if (!read(tileset, true) || !JsonList(*tileset.object, "tiles", tiles, error)) return false;
        for (const TiledNode& tile : tiles) {
            if (!read(tile, false)) return false;
        }
        return true;
    }
    for (const XmlElement& child : tileset.element->children) {
        if ((child.name == "image" || child.name == "tile") && !read(TiledNode{&child, nullptr}, child.name == "image"))
            return false;
    }
    return true;
}

bool LayerNodes(TiledNode parent, std::vector<TiledLayerNode>& out, std::string& error) {
    out.clear();
    if (parent.object != nullptr) {
        std::vector<TiledNode> items;
        if (!JsonList(*parent.object, "layers", items, error)) return false;
        for (const TiledNode& item : items) out.push_back(TiledLayerNode{NodeText(item, "type"), item});
        return true;
    }
    for (const XmlElement& child : parent.element->children) {
        if (child.name == "layer") out.push_back(TiledLayerNode{"tilelayer", TiledNode{&child, nullptr}});
        else if (child.name == "group" || child.name == "objectgroup" || child.name == "imagelayer")
            out.push_back(TiledLayerNode{child.name, TiledNode{&child, nullptr}});
    }
    return true;
}

bool ReadLayerData(TiledNode layer, size_t count, std::vector<uint32_t>& gids, std::string& error) {
    return layer.element != nullptr ? ReadXmlData(*layer.element, count, gids, error)
                                    : ReadJsonData(*layer.object, count, gids, error);
}
