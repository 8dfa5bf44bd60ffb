// SPDX-License-Identifier: MIT
#include "tiled/tiled_node.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tiled/text_cursor.h"
#include "tiled/tile_data.h"

namespace {

bool IsTmx(TiledNode node) { return node.document->format == TiledFormat::Tmx; }
const XmlDocument& Xml(TiledNode node) { return node.document->xml; }
const JsonDocument& Json(TiledNode node) { return node.document->json; }
const JsonValue& JsonAt(TiledNode node) { return Json(node).values[node.index]; }

bool Attribute(TiledNode node, const char* name, std::string_view& value) {
    return XmlAttribute(Xml(node), node.index, name, value);
}

// The member's value as a node, or false when missing.
bool Member(TiledNode node, const char* key, TiledNode& member) {
    const uint32_t found = JsonMember(Json(node), node.index, key);
    if (found == jsonNone) return false;
    member = TiledNode{node.document, found};
    return true;
}

// Accepts an optional leading '+', which from_chars alone rejects, and demands that the whole text
// is used. So "+7" gives 7, while "+", "" and "7x" fail, and a value past long's range fails
// through the error code.
bool ParseLong(std::string_view text, long& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && first != last;
}

// Offsets may be written with a fraction; the grid only ever needs whole pixels.
bool ParseOffset(std::string_view view, int& value) {
    // strtod needs a NUL-terminated string, so at most 64 characters are copied and any longer
    // view is refused below. The 1e9 bound keeps the rounded value inside int. lround rounds
    // halves away from zero: "2.5" becomes 3 and "-2.5" becomes -3.
    const std::string text(view.substr(0, 64));
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || view.size() > 64 || *end != '\0' || errno != 0 || !std::isfinite(parsed) ||
        std::fabs(parsed) > 1e9)
        return false;
    value = int(std::lround(parsed));
    return true;
}

// A number as TMX would write it: whole numbers without a fraction.
std::string JsonNumberText(double number) {
    // Whole numbers below 9e15 in size convert exactly to long long, so 3.0 prints as "3".
    // Anything else takes %.17g, which is enough digits for the text to read back as the same
    // double, so 2.5 prints as "2.5".
    if (std::fabs(number) < 9e15 && number == std::floor(number)) return std::to_string(static_cast<long long>(number));
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

// Built only for a message: NodeInt reads every tile of a TMX layer kept as <tile> elements.
std::string RangeText(long min, long max) {
    return " a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

// The members of a TMJ list of objects; none when the member is missing.
bool JsonList(TiledNode object, const char* key, std::vector<TiledNode>& out, std::string& error) {
    // A missing member is not an error and leaves the list empty. A member that is not an array,
    // or any item in it that is not an object, fails the whole call with the same message.
    out.clear();
    TiledNode list;
    if (!Member(object, key, list)) return true;
    const JsonValue& value = JsonAt(list);
    if (value.type != JsonType::Array) {
        error = std::string("\"") + key + "\" is not a list of " + key;
        return false;
    }
    // Items are linked through nextSibling from firstItem, so they come out in file order.
    for (uint32_t i = value.firstItem; i != jsonNone; i = Json(object).values[i].nextSibling) {
        if (Json(object).values[i].type != JsonType::Object) {
            error = std::string("\"") + key + "\" is not a list of " + key;
            return false;
        }
        out.push_back(TiledNode{object.document, i});
    }
    return true;
}

// The element's children named `name`, in order.
void XmlChildren(TiledNode node, std::string_view name, std::vector<TiledNode>& out) {
    // Appends without clearing; PropertyNodes relies on this to gather properties from several
    // lists into one vector.
    const XmlDocument& doc = Xml(node);
    for (uint32_t c = doc.elements[node.index].firstChild; c != xmlNone; c = doc.elements[c].nextSibling) {
        if (XmlName(doc, c) == name) out.push_back(TiledNode{node.document, c});
    }
}

// Gives the layer's global tile numbers for `count` cells. Only the last <data> child counts, and
// a layer with none succeeds with no tiles. CSV and base64 go to the shared decoders. An empty
// encoding means one <tile> element per cell.
bool ReadXmlData(TiledNode layer, size_t count, std::vector<uint32_t>& gids, std::string& error) {
    std::vector<TiledNode> found;
    XmlChildren(layer, "data", found);
    gids.clear();
    if (found.empty()) return true;
    const TiledNode data = found.back();
    const std::string_view text = XmlString(Xml(data), Xml(data).elements[data.index].text);
    const std::string encoding = NodeText(data, "encoding");
    if (encoding == "csv") return DecodeCsvGids(text, count, gids, error);
    if (encoding == "base64") return DecodeBase64Gids(text, NodeText(data, "compression"), count, gids, error);
    if (!encoding.empty()) {
        error = "its tiles are encoded as " + ShownText(encoding) + ", which mapeditor-tool cannot read";
        return false;
    }
    const XmlDocument& doc = Xml(data);
    for (uint32_t c = doc.elements[data.index].firstChild; c != xmlNone; c = doc.elements[c].nextSibling) {
        const std::string_view name = XmlName(doc, c);
        if (name == "chunk") {
            error = "its tiles are stored in chunks, as in an infinite map";
            return false;
        }
        if (name != "tile") continue;
        long gid;
        // A <tile> without gid reads as 0, the empty tile. The range runs to 0xFFFFFFFF so the
        // high bits Tiled uses for flipped tiles survive into the gid.
        if (!NodeInt(TiledNode{data.document, c}, "gid", 0, 0, 0xFFFFFFFFL, gid, error) ||
            !AddGid(uint32_t(gid), count, gids, error))
            return false;
    }
    return CheckGidCount(gids.size(), count, error);
}

// Unlike TMX, a layer without "data" fails here, with a separate message when it holds "chunks"
// instead. A string is accepted only with base64 encoding, read from the layer's own members.
bool ReadJsonData(TiledNode layer, size_t count, std::vector<uint32_t>& gids, std::string& error) {
    TiledNode data;
    if (!Member(layer, "data", data)) {
        TiledNode chunks;
        error = Member(layer, "chunks", chunks) ? "its tiles are stored in chunks, as in an infinite map"
                                                : "it has no tile data";
        return false;
    }
    const JsonValue& value = JsonAt(data);
    if (value.type == JsonType::String) {
        if (NodeText(layer, "encoding") != "base64") {
            error = "its tile data is a string but not base64";
            return false;
        }
        return DecodeBase64Gids(JsonString(Json(data), value.text), NodeText(layer, "compression"), count, gids,
                                error);
    }
    // A list must hold exactly `count` items, checked before any is read, so a short or long list
    // never gets partly copied.
    if (value.type != JsonType::Array || value.itemCount != count) {
        error = "its tile data is not a list of " + std::to_string(count) + " tile numbers";
        return false;
    }
    gids.clear();
    gids.reserve(count);
    for (uint32_t i = value.firstItem; i != jsonNone; i = Json(data).values[i].nextSibling) {
        const JsonValue& item = Json(data).values[i];
        const double gid = item.number;
        // Each item must be a whole number from 0 to 2^32-1. For example, 5.5 or -1 gives the
        // "something other than tile numbers" message, while a string item gives the list message.
        if (item.type != JsonType::Number || gid < 0 || gid > 4294967295.0 || gid != std::floor(gid)) {
            error = item.type == JsonType::Number ? "its tile data holds something other than tile numbers"
                                                  : "its tile data is not a list of " + std::to_string(count) +
                                                        " tile numbers";
            return false;
        }
        gids.push_back(uint32_t(gid));
    }
    return true;
}

}  // namespace

// The format is stored first, even when parsing fails. TMX must have <map> or <tileset> as its top
// element to suit `kind`. JSON only needs an object at the top; for a map, a "type" member, when
// present, must be "map".
bool ParseTiledDocument(std::string text, TiledFormat format, TiledFileKind kind, TiledDocument& out,
                        std::string& error) {
    out.format = format;
    const bool map = kind == TiledFileKind::Map;
    if (format == TiledFormat::Tmx) {
        if (!ParseXml(std::move(text), tiledTreeBudget, out.xml, error)) return false;
        const std::string_view top = XmlName(out.xml, 0);
        if (top == (map ? "map" : "tileset")) return true;
        error = map ? "not a TMX map: its top element is <" + ShownText(top) + ">" : "not a TSX tileset";
        return false;
    }
    if (!ParseJson(std::move(text), tiledTreeBudget, out.json, error)) return false;
    const bool object = out.json.values[0].type == JsonType::Object;
    // For example, an object with no "type" passes as a map, {"type":"tileset"} fails as a map,
    // and any object passes as a tileset.
    if (object && (!map || JsonMember(out.json, 0, "type") == jsonNone || NodeText(RootOf(out), "type") == "map"))
        return true;
    error = map ? (object ? "not a TMJ map: its type is not map" : "JSON, but not a TMJ map: its top is not an object")
                : "not a JSON tileset";
    return false;
}

// Both parsers keep the top element or value at index 0.
TiledNode RootOf(const TiledDocument& document) { return TiledNode{&document, 0}; }

const std::string& DocumentText(const TiledDocument& document) {
    return document.format == TiledFormat::Tmx ? document.xml.text : document.json.text;
}

// For TMX the element's name offset points just past the '<', so one is subtracted to start the
// extent at the tag itself.
void NodeExtent(TiledNode node, uint32_t& begin, uint32_t& end) {
    if (IsTmx(node)) {
        begin = Xml(node).elements[node.index].name.offset - 1;  // the '<'
        end = Xml(node).elements[node.index].end;
        return;
    }
    begin = JsonAt(node).begin;
    end = JsonAt(node).end;
}

std::string NodeKindName(TiledNode node) {
    return IsTmx(node) ? "<" + ShownText(XmlName(Xml(node), node.index)) + ">" : "an object";
}

// `field` carries one name for the TMX attribute and one for the TMJ member. In TMJ only a string
// member counts; a number or bool there gives the fallback.
std::string NodeText(TiledNode node, TiledField field, const char* fallback) {
    if (IsTmx(node)) {
        std::string_view text;
        return Attribute(node, field.tmx, text) ? std::string(text) : std::string(fallback);
    }
    TiledNode member;
    if (!Member(node, field.tmj, member) || JsonAt(member).type != JsonType::String) return fallback;
    return std::string(JsonString(Json(node), JsonAt(member).text));
}

// A missing field gives the fallback unchecked against min and max. A present one must be whole
// and in range: TMX text goes through ParseLong, so "+3" is accepted. In TMJ, 3.5 or the string
// "3" fails.
bool NodeInt(TiledNode node, TiledField field, long fallback, long min, long max, long& value, std::string& error) {
    if (IsTmx(node)) {
        std::string_view text;
        if (!Attribute(node, field.tmx, text)) {
            value = fallback;
            return true;
        }
        if (ParseLong(text, value) && value >= min && value <= max) return true;
        error = NodeKindName(node) + " has " + field.tmx + "=\"" + ShownText(text) + "\", not" + RangeText(min, max);
        return false;
    }
    TiledNode member;
    if (!Member(node, field.tmj, member)) {
        value = fallback;
        return true;
    }
    const JsonValue& m = JsonAt(member);
    if (m.type == JsonType::Number && m.number == std::floor(m.number) && m.number >= double(min) &&
        m.number <= double(max)) {
        value = long(m.number);
        return true;
    }
    error = std::string("\"") + field.tmj + "\" is not" + RangeText(min, max);
    return false;
}

// Never fails. TMX accepts only "0" or "1", and any other text gives the fallback. TMJ accepts a
// bool or any number, where non-zero means true.
bool NodeFlag(TiledNode node, TiledField field, bool fallback) {
    if (IsTmx(node)) {
        std::string_view text;
        return !Attribute(node, field.tmx, text) || (text != "0" && text != "1") ? fallback : text == "1";
    }
    TiledNode member;
    if (!Member(node, field.tmj, member)) return fallback;
    const JsonValue& m = JsonAt(member);
    if (m.type == JsonType::Bool) return m.boolean;
    if (m.type == JsonType::Number) return m.number != 0;
    return fallback;
}

// A missing field leaves `value` as it was and succeeds. Unlike NodeInt, a bad one returns false
// without an error message. TMJ numbers are rounded like the TMX text, so 1.5 becomes 2.
bool NodeOffset(TiledNode node, TiledField field, int& value) {
    if (IsTmx(node)) {
        std::string_view text;
        return !Attribute(node, field.tmx, text) || ParseOffset(text, value);
    }
    TiledNode member;
    if (!Member(node, field.tmj, member)) return true;
    const JsonValue& m = JsonAt(member);
    if (m.type != JsonType::Number || std::fabs(m.number) > 1e9) return false;
    value = int(std::lround(m.number));
    return true;
}

// Only the TMJ side can fail, when the member is not a list of objects. TMX gathers the child
// elements by name.
bool NodeList(TiledNode node, TiledField field, std::vector<TiledNode>& out, std::string& error) {
    if (!IsTmx(node)) return JsonList(node, field.tmj, out, error);
    out.clear();
    XmlChildren(node, field.tmx, out);
    return true;
}

// TMX may hold several <properties> children; their <property> elements are joined in document
// order.
bool PropertyNodes(TiledNode owner, std::vector<TiledNode>& out, std::string& error) {
    if (!IsTmx(owner)) return JsonList(owner, "properties", out, error);
    out.clear();
    std::vector<TiledNode> lists;
    XmlChildren(owner, "properties", lists);
    for (const TiledNode& list : lists) XmlChildren(list, "property", out);
    return true;
}

// Gives a property's value as text whatever its JSON type. A number goes through JsonNumberText,
// so 4.0 gives "4", and a bool gives "true" or "false". TMX reads the value before checking the
// name and fails only on an empty name. TMJ fails on an empty name or a missing "value" member.
bool PropertyValue(TiledNode property, const std::string& name, std::string& value, std::string& error) {
    if (IsTmx(property)) {
        // A multi-line string is kept as the element's text.
        std::string_view attribute;
        value = Attribute(property, "value", attribute)
                    ? std::string(attribute)
                    : std::string(XmlString(Xml(property), Xml(property).elements[property.index].text));
        if (!name.empty()) return true;
        error = "a property without a name";
        return false;
    }
    TiledNode member;
    if (name.empty() || !Member(property, "value", member)) {
        error = "a property without a name or a value";
        return false;
    }
    const JsonValue& m = JsonAt(member);
    if (m.type == JsonType::Number) value = JsonNumberText(m.number);
    else if (m.type == JsonType::Bool) value = m.boolean ? "true" : "false";
    else if (m.type == JsonType::String) value = std::string(JsonString(Json(property), m.text));
    return true;
}

// Calls `read` on each image source of a tileset. In TMJ the tileset object itself carries the
// image, so it is read first, then each entry of "tiles". In TMX the <image> and <tile> children
// are read in document order. A false from `read` stops the walk and is returned as it is.
bool ForEachTilesetPart(TiledNode tileset, const std::function<bool(TiledNode part, bool isImage)>& read,
                        std::string& error) {
    if (!IsTmx(tileset)) {
        std::vector<TiledNode> tiles;
        if (!read(tileset, true) || !JsonList(tileset, "tiles", tiles, error)) return false;
        for (const TiledNode& tile : tiles) {
            if (!read(tile, false)) return false;
        }
        return true;
    }
    const XmlDocument& doc = Xml(tileset);
    for (uint32_t c = doc.elements[tileset.index].firstChild; c != xmlNone; c = doc.elements[c].nextSibling) {
        const std::string_view name = XmlName(doc, c);
        if ((name == "image" || name == "tile") && !read(TiledNode{tileset.document, c}, name == "image")) return false;
    }
    return true;
}

// Gives each layer with its TMJ type name. TMX <layer> is named "tilelayer" so callers can compare
// one set of names; other TMX children, such as properties, are skipped. A TMJ layer without a
// string "type" gets an empty name.
bool LayerNodes(TiledNode parent, std::vector<TiledLayerNode>& out, std::string& error) {
    out.clear();
    if (!IsTmx(parent)) {
        std::vector<TiledNode> items;
        if (!JsonList(parent, "layers", items, error)) return false;
        for (const TiledNode& item : items) out.push_back(TiledLayerNode{NodeText(item, "type"), item});
        return true;
    }
    const XmlDocument& doc = Xml(parent);
    for (uint32_t c = doc.elements[parent.index].firstChild; c != xmlNone; c = doc.elements[c].nextSibling) {
        const std::string_view name = XmlName(doc, c);
        if (name == "layer") out.push_back(TiledLayerNode{"tilelayer", TiledNode{parent.document, c}});
        else if (name == "group" || name == "objectgroup" || name == "imagelayer")
            out.push_back(TiledLayerNode{std::string(name), TiledNode{parent.document, c}});
    }
    return true;
}

bool ReadLayerData(TiledNode layer, size_t count, std::vector<uint32_t>& gids, std::string& error) {
    return IsTmx(layer) ? ReadXmlData(layer, count, gids, error) : ReadJsonData(layer, count, gids, error);
}
