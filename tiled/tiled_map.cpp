// SPDX-License-Identifier: MIT
#include "tiled/tiled_map.h"

#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "tiled/json_tree.h"
#include "tiled/xml_tree.h"

namespace {

// Group layers nest; a hostile file may nest them without end.
constexpr int maxGroupDepth = 16;

// std::from_chars takes no leading '+', so one is stepped over first. The whole text must be
// consumed, so "12x" and a lone "+" are both refused, as is a value that overflows long.
bool ParseLong(const std::string& text, long& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && first != last;
}

// Offsets may be written with a fraction; the grid only ever needs whole pixels.
bool ParseOffset(const std::string& text, int& value) {
    // strtod sets `end` to the first character it did not use, so requiring it at the terminator
    // refuses trailing text such as "3px".
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    // The explicit empty check is needed because strtod on "" stops at once with `end` already on
    // the terminator. Infinities, NaN and values beyond 1e9 are refused, which keeps the lround
    // result inside int. For example "12.5" becomes 13 and "-12.5" becomes -13, since lround
    // rounds halves away from zero.
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(parsed) || std::fabs(parsed) > 1e9) return false;
    value = int(std::lround(parsed));
    return true;
}

// A whole-number attribute; `fallback` when it is missing.
bool IntAttribute(const XmlElement& element, const char* name, long fallback, long min, long max, long& value,
                  std::string& error) {
    // Only an attribute that is absent takes `fallback`, and the fallback skips the range check.
    // Callers use this to tell "missing" apart from a bad value: they pass a fallback outside
    // [min, max] (an id of -1, a firstgid of 0) and test for it afterwards.
    const std::string* text = XmlAttribute(element, name);
    if (text == nullptr) {
        value = fallback;
        return true;
    }
    // The message quotes the attribute as written, so the user sees exactly what Tiled saved.
    if (!ParseLong(*text, value) || value < min || value > max) {
        error = "<" + element.name + "> has " + name + "=\"" + *text + "\", not a whole number from " +
                std::to_string(min) + " to " + std::to_string(max);
        return false;
    }
    return true;
}

// An attribute that is absent and one written as empty both come back as text; only an absent one
// is replaced by `fallback`.
std::string TextAttribute(const XmlElement& element, const char* name, const char* fallback = "") {
    const std::string* text = XmlAttribute(element, name);
    return text != nullptr ? *text : std::string(fallback);
}

// ---- Tile data: CSV, base64, zlib and gzip ----

bool DecodeBase64(const std::string& text, std::string& bytes, std::string& error) {
    // Each base64 character adds 6 bits to `buffer`, and a byte is emitted whenever 8 or more are
    // waiting. Take "AQID": four characters give 24 bits, which become the three bytes 1, 2, 3.
    // Whitespace is skipped anywhere. Bits above the low 8 of each extraction are masked off, so
    // old bits shifted out of the top of the 32-bit buffer do no harm.
    bytes.clear();
    uint32_t buffer = 0;
    int bits = 0;
    bool padded = false;
    for (const char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else if (c == '=') {
            // Padding is only noted, not counted. A group that ends early leaves fewer than 8 bits
            // in `buffer`, and those are never emitted.
            padded = true;
            continue;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        } else {
            error = "the tile data is not base64";
            return false;
        }
        // Once '=' has been seen, any later data character is rejected; trailing whitespace after
        // the padding is still accepted.
        if (padded) {
            error = "the tile data is not base64";
            return false;
        }
        buffer = (buffer << 6) | uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += char((buffer >> bits) & 0xFF);
        }
    }
    return true;
}

// Inflates zlib or gzip data into exactly `size` bytes; more or fewer is an error.
bool Inflate(const std::string& packed, size_t size, std::string& bytes, std::string& error) {
    // The output is sized to exactly what the layer needs (cells × 4), so inflate itself stops
    // anything longer from growing memory.
    bytes.assign(size, '\0');
    z_stream stream{};
    // A windowBits of 15 plus 32 makes zlib detect a zlib or a gzip header by itself, which lets
    // one path serve both compression values.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {  // 32: zlib or gzip, told by the header
        error = "Out of memory";
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(&bytes[0]);
    stream.avail_out = uInt(size);
    // With Z_FINISH, Z_STREAM_END means the stream ended inside the buffer. Z_BUF_ERROR means
    // output room ran out before the stream ended, or that it ended exactly at the limit without
    // that being known yet.
    int status = inflate(&stream, Z_FINISH);
    const bool full = stream.avail_out == 0;
    if (status == Z_BUF_ERROR && full) {
        // Room ran out exactly: fine only when the stream ends there too.
        unsigned char spare;
        // A single spare byte tells the two cases apart. If the stream ends without writing into
        // it, the data was exactly `size` bytes. If a byte lands there, the data is longer than
        // the layer.
        stream.next_out = &spare;
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
        if (status != Z_STREAM_END || stream.avail_out == 0) status = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    // Both conditions must hold. Z_STREAM_END with room left means fewer bytes than the layer
    // needs, and a full buffer without an end means the data ran on or was cut off.
    if (status != Z_STREAM_END || !full) {
        error = "the compressed tile data is broken or does not fill the layer";
        return false;
    }
    return true;
}

bool GidsFromBytes(const std::string& bytes, size_t count, std::vector<uint32_t>& gids, std::string& error) {
    // Every cell is four bytes. The count in the message truncates, so 10 bytes are reported as 2
    // tiles.
    if (bytes.size() != count * 4) {
        error = "the tile data holds " + std::to_string(bytes.size() / 4) + " tiles, not " + std::to_string(count);
        return false;
    }
    gids.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
        // Little-endian: the bytes 01 02 00 00 give 0x00000201, which is 513.
        gids[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return true;
}

bool DecodeBase64Gids(const std::string& text, const std::string& compression, size_t count,
                      std::vector<uint32_t>& gids, std::string& error) {
    // zstd is named on its own so that the message can say how to re-save the map in a format that
    // can be read.
    if (compression == "zstd") {
        error = "its tiles are compressed with zstd, which mapeditor-tool cannot read: in Tiled, choose Map > Map "
                "Properties > Tile Layer Format: CSV (or Base64 zlib) and save again";
        return false;
    }
    if (!compression.empty() && compression != "zlib" && compression != "gzip") {
        error = "its tiles are compressed with " + compression + ", which mapeditor-tool cannot read";
        return false;
    }
    std::string bytes;
    if (!DecodeBase64(text, bytes, error)) return false;
    // An empty compression means plain base64 of the raw little-endian numbers. Otherwise the
    // decoded bytes are the packed stream, and it must inflate to exactly count × 4 bytes.
    if (!compression.empty()) {
        std::string packed;
        packed.swap(bytes);
        if (!Inflate(packed, count * 4, bytes, error)) return false;
    }
    return GidsFromBytes(bytes, count, gids, error);
}

// Numbers are separated by commas with any whitespace around them. One trailing comma is accepted,
// so "1,2,\n" holds two numbers.
bool DecodeCsvGids(const std::string& text, size_t count, std::vector<uint32_t>& gids, std::string& error) {
    gids.clear();
    gids.reserve(count);
    const char* p = text.data();
    const char* end = p + text.size();
    auto skipSpace = [&] {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    };
    skipSpace();
    while (p < end) {
        uint32_t gid;
        // from_chars into uint32_t refuses a sign and refuses numbers above 4294967295, so every
        // accepted value is a valid gid.
        const auto result = std::from_chars(p, end, gid);
        if (result.ec != std::errc()) {
            error = "the CSV tile data holds something other than tile numbers";
            return false;
        }
        // The count is checked before pushing, which stops an overlong list at count + 1 instead
        // of collecting all of it.
        if (gids.size() == count) {
            error = "the tile data holds more than " + std::to_string(count) + " tiles";
            return false;
        }
        gids.push_back(gid);
        p = result.ptr;
        skipSpace();
        // After a number, only a comma or the end of the text may follow; "1 2" is refused.
        if (p < end && *p == ',') ++p;
        else if (p < end) {
            error = "the CSV tile data holds something other than tile numbers";
            return false;
        }
        skipSpace();
    }
    // Too few numbers, including an empty text when count is not zero, is refused here with the
    // number actually found.
    if (gids.size() != count) {
        error = "the tile data holds " + std::to_string(gids.size()) + " tiles, not " + std::to_string(count);
        return false;
    }
    return true;
}

// ---- TMX ----

bool ReadXmlProperties(const XmlElement& owner, std::vector<TiledProperty>& out, std::string& error) {
    // Every <properties> child is scanned and their entries are appended in order. Entries other
    // than <property> are ignored.
    for (const XmlElement& child : owner.children) {
        if (child.name != "properties") continue;
        for (const XmlElement& p : child.children) {
            if (p.name != "property") continue;
            TiledProperty property;
            property.name = TextAttribute(p, "name");
            // A missing type means "string", which is also the type the TMX writer leaves out.
            property.type = TextAttribute(p, "type", "string");
            const std::string* value = XmlAttribute(p, "value");
            // The value attribute wins over the element's text. The text form is used when there
            // is no attribute, as with multi-line values.
            property.value = value != nullptr ? *value : p.text;
            if (property.name.empty()) {
                error = "a property without a name";
                return false;
            }
            out.push_back(std::move(property));
        }
    }
    return true;
}

bool ReadXmlTileset(const XmlElement& element, TiledTileset& out, std::string& error) {
    long value;
    // A missing size or count is read as 0. The upper limits keep every value inside int before it
    // is narrowed.
    if (!IntAttribute(element, "tilewidth", 0, 0, 1 << 20, value, error)) return false;
    out.tileWidth = int(value);
    if (!IntAttribute(element, "tileheight", 0, 0, 1 << 20, value, error)) return false;
    out.tileHeight = int(value);
    if (!IntAttribute(element, "tilecount", 0, 0, 1 << 30, value, error)) return false;
    out.tileCount = int(value);
    if (!IntAttribute(element, "columns", 0, 0, 1 << 30, value, error)) return false;
    out.columns = int(value);
    out.name = TextAttribute(element, "name");
    for (const XmlElement& child : element.children) {
        // The image size is read from the <image> element itself, unlike TMJ, where it sits on the
        // tileset.
        if (child.name == "image") {
            out.image = TextAttribute(child, "source");
            out.transparent = TextAttribute(child, "trans");
            if (!IntAttribute(child, "width", 0, 0, 1 << 30, value, error)) return false;
            out.imageWidth = int(value);
            if (!IntAttribute(child, "height", 0, 0, 1 << 30, value, error)) return false;
            out.imageHeight = int(value);
        } else if (child.name == "tile") {
            TiledTile tile;
            // The fallback of -1 lies outside the range, so it can only come from a missing id and
            // is refused just below.
            if (!IntAttribute(child, "id", -1, 0, 0x0FFFFFFF, value, error)) return false;
            if (value < 0) {
                error = "a <tile> without an id";
                return false;
            }
            tile.id = uint32_t(value);
            if (!ReadXmlProperties(child, tile.properties, error)) return false;
            out.tiles.push_back(std::move(tile));
        }
    }
    return true;
}

bool ReadJsonTileset(const JsonValue& object, TiledTileset& out, std::string& error);

// An external tileset, read by its own file's format.
bool ReadTilesetFile(const std::string& source, const TilesetFileReader& readTileset, TiledTileset& out,
                     std::string& error) {
    // `why` collects the inner reason so that every failure can be prefixed with the tileset's
    // name in the same way.
    std::string text, why;
    if (!readTileset(source, text, why)) {
        error = "tileset " + Shown(source) + ": " + why;
        return false;
    }
    // The format is chosen by the name alone: only a name ending in ".tsx" (in that exact case) is
    // parsed as XML, and anything else is parsed as JSON.
    const bool xml = source.size() >= 4 && source.compare(source.size() - 4, 4, ".tsx") == 0;
    if (xml) {
        XmlElement root;
        // `(why = "...", true)` is a comma expression: it stores the reason and yields true, so
        // the || chain goes to the error branch without reading a root of the wrong kind.
        if (!ParseXml(text, root, why) || (root.name != "tileset" && (why = "not a TSX tileset", true)) ||
            !ReadXmlTileset(root, out, why)) {
            error = "tileset " + Shown(source) + ": " + why;
            return false;
        }
        return true;
    }
    JsonValue root;
    if (!ParseJson(text, root, why) || (root.type != JsonType::Object && (why = "not a JSON tileset", true)) ||
        !ReadJsonTileset(root, out, why)) {
        error = "tileset " + Shown(source) + ": " + why;
        return false;
    }
    return true;
}

bool ReadXmlData(const XmlElement& data, size_t count, std::vector<uint32_t>& gids, std::string& error) {
    // "csv" and "base64" are decoded from the element's text. No encoding means one <tile> child
    // per cell, and any other word is refused.
    const std::string encoding = TextAttribute(data, "encoding");
    if (encoding == "csv") return DecodeCsvGids(data.text, count, gids, error);
    if (encoding == "base64") return DecodeBase64Gids(data.text, TextAttribute(data, "compression"), count, gids, error);
    if (!encoding.empty()) {
        error = "its tiles are encoded as " + encoding + ", which mapeditor-tool cannot read";
        return false;
    }
    gids.clear();
    for (const XmlElement& tile : data.children) {
        if (tile.name == "chunk") {
            error = "its tiles are stored in chunks, as in an infinite map";
            return false;
        }
        if (tile.name != "tile") continue;
        long gid;
        // A <tile> without a gid counts as an empty cell, 0.
        if (!IntAttribute(tile, "gid", 0, 0, 0xFFFFFFFFL, gid, error)) return false;
        if (gids.size() == count) {
            error = "the tile data holds more than " + std::to_string(count) + " tiles";
            return false;
        }
        gids.push_back(uint32_t(gid));
    }
    if (gids.size() != count) {
        error = "the tile data holds " + std::to_string(gids.size()) + " tiles, not " + std::to_string(count);
        return false;
    }
    return true;
}

// Group layers are not kept as groups. Their children are appended to the same flat `out` in
// document order, and `depth` counts the nesting so that it can be cut off at maxGroupDepth.
bool ReadXmlLayers(const XmlElement& parent, const TiledMap& map, int depth, std::vector<TiledLayer>& out,
                   std::string& error) {
    if (depth > maxGroupDepth) {
        error = "group layers nested too deep";
        return false;
    }
    for (const XmlElement& child : parent.children) {
        if (child.name == "group") {
            if (!ReadXmlLayers(child, map, depth + 1, out, error)) return false;
            continue;
        }
        // Object and image layers are kept with their name, flags and properties but no gids. Any
        // other element is skipped.
        if (child.name != "layer" && child.name != "objectgroup" && child.name != "imagelayer") continue;
        TiledLayer layer;
        layer.name = TextAttribute(child, "name");
        // "layer" is renamed "tilelayer" so that a layer's kind reads the same whether it came
        // from TMX or TMJ.
        layer.kind = child.name == "layer" ? "tilelayer" : child.name;
        // Only visible="0" hides a layer, and only locked="1" locks one; any other text keeps the
        // default.
        layer.visible = TextAttribute(child, "visible", "1") != "0";
        layer.locked = TextAttribute(child, "locked", "0") == "1";
        if ((XmlAttribute(child, "offsetx") && !ParseOffset(*XmlAttribute(child, "offsetx"), layer.offsetX)) ||
            (XmlAttribute(child, "offsety") && !ParseOffset(*XmlAttribute(child, "offsety"), layer.offsetY))) {
            error = "layer " + Shown(layer.name) + " has an offset that is not a number";
            return false;
        }
        if (!ReadXmlProperties(child, layer.properties, error)) return false;
        if (layer.kind == "tilelayer") {
            long width, height;
            // Width and height fall back to the map's, so a layer that omits them passes. Stated
            // ones must match the map exactly, because every layer's gids are indexed on the map's
            // grid.
            if (!IntAttribute(child, "width", map.width, 0, 1L << 30, width, error) ||
                !IntAttribute(child, "height", map.height, 0, 1L << 30, height, error))
                return false;
            if (width != map.width || height != map.height) {
                error = "layer " + Shown(layer.name) + " is " + std::to_string(width) + " x " + std::to_string(height) +
                        " tiles, the map " + std::to_string(map.width) + " x " + std::to_string(map.height);
                return false;
            }
            const XmlElement* data = nullptr;
            for (const XmlElement& c : child.children) {
                if (c.name == "data") data = &c;
            }
            // A <data> that appears more than once: the last one found is the one decoded.
            const size_t count = size_t(map.width) * size_t(map.height);
            if (data == nullptr) {
                // A tile layer with no <data> is taken as entirely empty cells, not refused.
                layer.gids.assign(count, 0);
            } else if (!ReadXmlData(*data, count, layer.gids, error)) {
                // The inner reason gets the layer's name in front, and Shown gives a visible ""
                // for an unnamed layer.
                error = "layer " + Shown(layer.name) + ": " + error;
                return false;
            }
        }
        out.push_back(std::move(layer));
    }
    return true;
}

// The map's own settings, before anything its size decides is read.
bool ReadXmlMapHeader(const XmlElement& root, TiledMap& out, std::string& error) {
    // Only the header is read here, so that ReadTiledMap can refuse an infinite or oversized map
    // before any tileset or tile data is decoded.
    if (root.name != "map") {
        error = "not a TMX map: its top element is <" + root.name + ">";
        return false;
    }
    long value;
    out.orientation = TextAttribute(root, "orientation");
    // right-down is the render order assumed when none is written.
    out.renderOrder = TextAttribute(root, "renderorder", "right-down");
    out.staggerAxis = TextAttribute(root, "staggeraxis");
    out.staggerIndex = TextAttribute(root, "staggerindex");
    if (!IntAttribute(root, "width", 0, 0, 1L << 30, value, error)) return false;
    out.width = int(value);
    if (!IntAttribute(root, "height", 0, 0, 1L << 30, value, error)) return false;
    out.height = int(value);
    if (!IntAttribute(root, "tilewidth", 0, 0, 1L << 20, value, error)) return false;
    out.tileWidth = int(value);
    if (!IntAttribute(root, "tileheight", 0, 0, 1L << 20, value, error)) return false;
    out.tileHeight = int(value);
    out.infinite = TextAttribute(root, "infinite", "0") == "1";
    return true;
}

bool ReadXmlMap(const XmlElement& root, const TilesetFileReader& readTileset, TiledMap& out, std::string& error) {
    if (!ReadXmlProperties(root, out.properties, error)) return false;
    for (const XmlElement& child : root.children) {
        if (child.name != "tileset") continue;
        TiledTileset tileset;
        long firstGid;
        // The fallback of 0 lies below the minimum of 1, so a missing firstgid surfaces as 0 and
        // is refused. A stated 0 already fails the range check.
        if (!IntAttribute(child, "firstgid", 0, 1, 0x0FFFFFFF, firstGid, error)) return false;
        if (firstGid == 0) {
            error = "a tileset without a firstgid";
            return false;
        }
        tileset.firstGid = uint32_t(firstGid);
        tileset.source = TextAttribute(child, "source");
        // A tileset with a source is read from that file; otherwise its contents are read from the
        // element itself. Either way, firstGid and source were set first, and the tileset readers
        // leave those two fields alone.
        if (!tileset.source.empty() ? !ReadTilesetFile(tileset.source, readTileset, tileset, error)
                                    : !ReadXmlTileset(child, tileset, error))
            return false;
        out.tilesets.push_back(std::move(tileset));
    }
    // Layers are read only after all tilesets, starting at nesting depth 0.
    return ReadXmlLayers(root, out, 0, out.layers, error);
}

// ---- TMJ ----

std::string JsonNumberText(double number) {
    // Whole numbers below 9e15 are exact in a double and print without a fraction, so 3.0 gives
    // "3". Anything else uses %.17g, which round-trips a double, so 0.5 gives "0.5".
    if (std::fabs(number) < 9e15 && number == std::floor(number)) return std::to_string(static_cast<long long>(number));
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

// Like IntAttribute, a missing key takes the unchecked fallback. A present one must be a JSON
// number that is whole and within [min, max], and NaN fails the whole-number test.
bool JsonInt(const JsonValue& object, const char* key, long fallback, long min, long max, long& value,
             std::string& error) {
    const JsonValue* member = JsonMember(object, key);
    if (member == nullptr) {
        value = fallback;
        return true;
    }
    if (member->type != JsonType::Number || member->number != std::floor(member->number) ||
        member->number < double(min) || member->number > double(max)) {
        error = std::string("\"") + key + "\" is not a whole number from " + std::to_string(min) + " to " +
                std::to_string(max);
        return false;
    }
    value = long(member->number);
    return true;
}

// A member that is not a string is treated like a missing one and yields the fallback.
std::string JsonText(const JsonValue& object, const char* key, const char* fallback = "") {
    const JsonValue* member = JsonMember(object, key);
    return member != nullptr && member->type == JsonType::String ? member->text : std::string(fallback);
}

// A number counts as a boolean too, any nonzero value being true. Other types fall back.
bool JsonBool(const JsonValue& object, const char* key, bool fallback) {
    const JsonValue* member = JsonMember(object, key);
    if (member == nullptr) return fallback;
    if (member->type == JsonType::Bool) return member->boolean;
    if (member->type == JsonType::Number) return member->number != 0;
    return fallback;
}

// The JSON tree appears to keep an array's plain numbers in `numbers` apart from its other
// `items`. A properties list must therefore have no bare numbers in it.
bool ReadJsonProperties(const JsonValue& owner, std::vector<TiledProperty>& out, std::string& error) {
    const JsonValue* list = JsonMember(owner, "properties");
    if (list == nullptr) return true;
    if (list->type != JsonType::Array || !list->numbers.empty()) {
        error = "\"properties\" is not a list of properties";
        return false;
    }
    for (const JsonValue& p : list->items) {
        TiledProperty property;
        property.name = JsonText(p, "name");
        property.type = JsonText(p, "type", "string");
        const JsonValue* value = JsonMember(p, "value");
        // Unlike TMX, a JSON property needs an explicit value; a missing one is refused.
        if (property.name.empty() || value == nullptr) {
            error = "a property without a name or a value";
            return false;
        }
        // Numbers and booleans are turned into text here, so a property's value is always a string
        // whichever format it came from.
        if (value->type == JsonType::Number) property.value = JsonNumberText(value->number);
        else if (value->type == JsonType::Bool) property.value = value->boolean ? "true" : "false";
        else if (value->type == JsonType::String) property.value = value->text;
        out.push_back(std::move(property));
    }
    return true;
}

bool ReadJsonTileset(const JsonValue& object, TiledTileset& out, std::string& error) {
    long value;
    if (!JsonInt(object, "tilewidth", 0, 0, 1 << 20, value, error)) return false;
    out.tileWidth = int(value);
    if (!JsonInt(object, "tileheight", 0, 0, 1 << 20, value, error)) return false;
    out.tileHeight = int(value);
    if (!JsonInt(object, "tilecount", 0, 0, 1 << 30, value, error)) return false;
    out.tileCount = int(value);
    if (!JsonInt(object, "columns", 0, 0, 1 << 30, value, error)) return false;
    out.columns = int(value);
    if (!JsonInt(object, "imagewidth", 0, 0, 1 << 30, value, error)) return false;
    out.imageWidth = int(value);
    if (!JsonInt(object, "imageheight", 0, 0, 1 << 30, value, error)) return false;
    out.imageHeight = int(value);
    out.name = JsonText(object, "name");
    out.image = JsonText(object, "image");
    out.transparent = JsonText(object, "transparentcolor");
    // The leading '#' is stripped so that the colour is stored as TMX's trans attribute holds it.
    // FormatTmj puts the '#' back.
    if (!out.transparent.empty() && out.transparent[0] == '#') out.transparent.erase(0, 1);
    const JsonValue* tiles = JsonMember(object, "tiles");
    if (tiles == nullptr) return true;
    if (tiles->type != JsonType::Array || !tiles->numbers.empty()) {
        error = "\"tiles\" is not a list of tiles";
        return false;
    }
    for (const JsonValue& t : tiles->items) {
        TiledTile tile;
        // The fallback of -1 marks a missing id, as in the TMX reader.
        if (!JsonInt(t, "id", -1, 0, 0x0FFFFFFF, value, error)) return false;
        if (value < 0) {
            error = "a tile without an id";
            return false;
        }
        tile.id = uint32_t(value);
        if (!ReadJsonProperties(t, tile.properties, error)) return false;
        out.tiles.push_back(std::move(tile));
    }
    return true;
}

bool ReadJsonData(const JsonValue& layer, size_t count, std::vector<uint32_t>& gids, std::string& error) {
    const JsonValue* data = JsonMember(layer, "data");
    if (data == nullptr) {
        // Chunks are named as the reason, because an infinite map saved that way has no plain
        // data.
        error = JsonMember(layer, "chunks") != nullptr ? "its tiles are stored in chunks, as in an infinite map"
                                                       : "it has no tile data";
        return false;
    }
    if (data->type == JsonType::String) {
        // A string data member is accepted only when the layer says base64; the compression then
        // follows the same rules as TMX.
        if (JsonText(layer, "encoding") != "base64") {
            error = "its tile data is a string but not base64";
            return false;
        }
        return DecodeBase64Gids(data->text, JsonText(layer, "compression"), count, gids, error);
    }
    // A plain array must hold exactly `count` numbers and nothing else.
    if (data->type != JsonType::Array || !data->items.empty() || data->numbers.size() != count) {
        error = "its tile data is not a list of " + std::to_string(count) + " tile numbers";
        return false;
    }
    gids.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const double gid = data->numbers[i];
        // Each number must be whole and fit in 32 bits. 4294967295.0 is the largest value a gid
        // can hold.
        if (gid < 0 || gid > 4294967295.0 || gid != std::floor(gid)) {
            error = "its tile data holds something other than tile numbers";
            return false;
        }
        gids[i] = uint32_t(gid);
    }
    return true;
}

bool ReadJsonLayers(const JsonValue& parent, const TiledMap& map, int depth, std::vector<TiledLayer>& out,
                    std::string& error) {
    if (depth > maxGroupDepth) {
        error = "group layers nested too deep";
        return false;
    }
    const JsonValue* layers = JsonMember(parent, "layers");
    if (layers == nullptr) return true;
    if (layers->type != JsonType::Array || !layers->numbers.empty()) {
        error = "\"layers\" is not a list of layers";
        return false;
    }
    for (const JsonValue& item : layers->items) {
        // Unlike TMX, every non-group entry is kept, with its type word copied as it is, including
        // an empty one when "type" is missing.
        const std::string kind = JsonText(item, "type");
        if (kind == "group") {
            if (!ReadJsonLayers(item, map, depth + 1, out, error)) return false;
            continue;
        }
        TiledLayer layer;
        layer.name = JsonText(item, "name");
        layer.kind = kind;
        layer.visible = JsonBool(item, "visible", true);
        layer.locked = JsonBool(item, "locked", false);
        const JsonValue* offsetX = JsonMember(item, "offsetx");
        const JsonValue* offsetY = JsonMember(item, "offsety");
        // An offset must be a JSON number within 1e9 so that the rounding below fits in int; it is
        // then rounded to whole pixels as ParseOffset does.
        if ((offsetX != nullptr && (offsetX->type != JsonType::Number || std::fabs(offsetX->number) > 1e9)) ||
            (offsetY != nullptr && (offsetY->type != JsonType::Number || std::fabs(offsetY->number) > 1e9))) {
            error = "layer " + Shown(layer.name) + " has an offset that is not a number";
            return false;
        }
        if (offsetX != nullptr) layer.offsetX = int(std::lround(offsetX->number));
        if (offsetY != nullptr) layer.offsetY = int(std::lround(offsetY->number));
        if (!ReadJsonProperties(item, layer.properties, error)) return false;
        if (kind == "tilelayer") {
            long width, height;
            if (!JsonInt(item, "width", map.width, 0, 1L << 30, width, error) ||
                !JsonInt(item, "height", map.height, 0, 1L << 30, height, error))
                return false;
            if (width != map.width || height != map.height) {
                error = "layer " + Shown(layer.name) + " is " + std::to_string(width) + " x " + std::to_string(height) +
                        " tiles, the map " + std::to_string(map.width) + " x " + std::to_string(map.height);
                return false;
            }
            // A TMJ tile layer without data is refused inside ReadJsonData, whereas TMX treats a
            // missing <data> as empty.
            if (!ReadJsonData(item, size_t(map.width) * size_t(map.height), layer.gids, error)) {
                error = "layer " + Shown(layer.name) + ": " + error;
                return false;
            }
        }
        out.push_back(std::move(layer));
    }
    return true;
}

bool ReadJsonMapHeader(const JsonValue& root, TiledMap& out, std::string& error) {
    // JsonMember gives a pointer, so a "type" is checked only when one is present. A type that is
    // not a string reads as "" and is refused too.
    if (root.type != JsonType::Object || (JsonMember(root, "type") && JsonText(root, "type") != "map")) {
        error = "not a TMJ map";
        return false;
    }
    long value;
    out.orientation = JsonText(root, "orientation");
    out.renderOrder = JsonText(root, "renderorder", "right-down");
    out.staggerAxis = JsonText(root, "staggeraxis");
    out.staggerIndex = JsonText(root, "staggerindex");
    if (!JsonInt(root, "width", 0, 0, 1L << 30, value, error)) return false;
    out.width = int(value);
    if (!JsonInt(root, "height", 0, 0, 1L << 30, value, error)) return false;
    out.height = int(value);
    if (!JsonInt(root, "tilewidth", 0, 0, 1L << 20, value, error)) return false;
    out.tileWidth = int(value);
    if (!JsonInt(root, "tileheight", 0, 0, 1L << 20, value, error)) return false;
    out.tileHeight = int(value);
    // Tiled writes infinite as a boolean, and JsonBool also accepts 0 or 1.
    out.infinite = JsonBool(root, "infinite", false);
    return true;
}

bool ReadJsonMap(const JsonValue& root, const TilesetFileReader& readTileset, TiledMap& out, std::string& error) {
    if (!ReadJsonProperties(root, out.properties, error)) return false;
    const JsonValue* tilesets = JsonMember(root, "tilesets");
    if (tilesets != nullptr) {
        if (tilesets->type != JsonType::Array || !tilesets->numbers.empty()) {
            error = "\"tilesets\" is not a list of tilesets";
            return false;
        }
        for (const JsonValue& item : tilesets->items) {
            TiledTileset tileset;
            long firstGid;
            // A missing firstgid takes the out-of-range 0 and is refused below, as in ReadXmlMap.
            if (!JsonInt(item, "firstgid", 0, 1, 0x0FFFFFFF, firstGid, error)) return false;
            if (firstGid == 0) {
                error = "a tileset without a firstgid";
                return false;
            }
            tileset.firstGid = uint32_t(firstGid);
            tileset.source = JsonText(item, "source");
            // An inline tileset is read from the array entry itself; one with a source goes
            // through ReadTilesetFile.
            if (!tileset.source.empty() ? !ReadTilesetFile(tileset.source, readTileset, tileset, error)
                                        : !ReadJsonTileset(item, tileset, error))
                return false;
            out.tilesets.push_back(std::move(tileset));
        }
    }
    return ReadJsonLayers(root, out, 0, out.layers, error);
}

// ---- Writing ----

void AppendProperty(std::string& out, const TiledProperty& p, TiledFormat format, const char* indent) {
    // The TMX form leaves out the type when it is "string", which is the default ReadXmlProperties
    // puts back.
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
    // int, float and bool values are written bare. For JSON to stay valid, their text must already
    // be a JSON literal, as JsonNumberText and "true"/"false" make it on reading.
    if (p.type == "int" || p.type == "float" || p.type == "bool") out += p.value;
    else AppendJsonString(out, p.value);
    out += "}";
}

void AppendProperties(std::string& out, const std::vector<TiledProperty>& properties, TiledFormat format,
                      const std::string& indent) {
    // With no properties nothing at all is written, so callers test the same emptiness to decide
    // whether a comma is needed.
    if (properties.empty()) return;
    if (format == TiledFormat::Tmx) {
        out += indent + "<properties>\n";
        // Each <property> is indented one space deeper than its <properties>.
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

// 24 characters hold any 64-bit long with its sign, so to_chars cannot run out of room.
void AppendNumber(std::string& out, long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Rows of numbers, comma-separated, one row a line; Tiled's CSV layout.
void AppendGidRows(std::string& out, const std::vector<uint32_t>& gids, int width, const char* indent) {
    // The indent opens each row of `width` numbers. Every number except the last is followed by a
    // comma, and a newline ends each row. With width 3 and six gids this writes "1,2,3,\n4,5,6\n".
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
    // The version attributes are written as fixed text. nextlayerid is one past the count because
    // the layers are numbered 1 upwards below.
    out += "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"" + map.orientation + "\" renderorder=\"" +
           map.renderOrder + "\" width=\"" + std::to_string(map.width) + "\" height=\"" + std::to_string(map.height) +
           "\" tilewidth=\"" + std::to_string(map.tileWidth) + "\" tileheight=\"" + std::to_string(map.tileHeight) +
           "\" infinite=\"" + (map.infinite ? "1" : "0") + "\" staggeraxis=\"" + map.staggerAxis +
           "\" staggerindex=\"" + map.staggerIndex + "\" nextlayerid=\"" + std::to_string(map.layers.size() + 1) +
           "\" nextobjectid=\"1\">\n";
    AppendProperties(out, map.properties, TiledFormat::Tmx, " ");
    // Every tileset is written inline with an <image> element, including one that was read from an
    // external source file.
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
    // Every layer is written as a tile layer with CSV data, whatever kind it was read as. Its id
    // is its position counted from 1.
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
        // The CSV rows have no indent, so the text inside <data> holds only numbers, commas and
        // newlines.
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
    // The comma after the property list is added here, because AppendProperties ends its JSON
    // without one.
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
        // The '#' that ReadJsonTileset stripped is put back here.
        if (!t.transparent.empty()) out += "   \"transparentcolor\": \"#" + t.transparent + "\",\n";
        out += "   \"tiles\": [\n";
        for (size_t i = 0; i < t.tiles.size(); ++i) {
            out += "    {\n     \"id\": " + std::to_string(t.tiles[i].id);
            // A tile's comma after "id" is written only when a properties member follows.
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
        // As in TMX, every layer is written as a tile layer with an id equal to its position
        // counted from 1.
        out += "  {\n   \"type\": \"tilelayer\",\n   \"id\": " + std::to_string(i + 1) + ",\n   \"name\": ";
        AppendJsonString(out, layer.name);
        out += ",\n   \"x\": 0,\n   \"y\": 0,\n   \"width\": " + std::to_string(map.width) + ",\n   \"height\": " +
               std::to_string(map.height) + ",\n   \"opacity\": 1,\n   \"visible\": " +
               (layer.visible ? "true" : "false") + ",\n";
        if (layer.locked) out += "   \"locked\": true,\n";
        if (layer.offsetX != 0) out += "   \"offsetx\": " + std::to_string(layer.offsetX) + ",\n";
        if (layer.offsetY != 0) out += "   \"offsety\": " + std::to_string(layer.offsetY) + ",\n";
        AppendProperties(out, layer.properties, TiledFormat::Tmj, "   ");
        // The comma after the layer's properties is needed because "data" always follows.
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

bool ReadTiledMap(const std::string& text, TiledFormat format, const TilesetFileReader& readTileset,
                  const TiledSizeCheck& acceptSize, TiledMap& out, std::string& error) {
    // `out` is reset first, so that a refusal in the middle never mixes the fields of two maps.
    out = TiledMap();
    bool ok;
    if (format == TiledFormat::Tmx) {
        XmlElement root;
        // The steps run in order and stop at the first failure, which leaves its reason in
        // `error`. The infinite check uses the comma trick to set the reason and yield false.
        // acceptSize sees the width and height before any tileset file is read or layer decoded,
        // so an oversized map costs only its header.
        ok = ParseXml(text, root, error) && ReadXmlMapHeader(root, out, error) &&
             (!out.infinite || (error = "it is an infinite map; mapeditor-tool reads fixed-size maps", false)) &&
             acceptSize(out.width, out.height, error) && ReadXmlMap(root, readTileset, out, error);
    } else {
        JsonValue root;
        ok = ParseJson(text, root, error) && ReadJsonMapHeader(root, out, error) &&
             (!out.infinite || (error = "it is an infinite map; mapeditor-tool reads fixed-size maps", false)) &&
             acceptSize(out.width, out.height, error) && ReadJsonMap(root, readTileset, out, error);
    }
    return ok;
}

std::string FormatTiledMap(const TiledMap& map, TiledFormat format) {
    // Any format other than Tmx is written as TMJ.
    return format == TiledFormat::Tmx ? FormatTmx(map) : FormatTmj(map);
}

// The first property with the name is returned, or nullptr when none has it. The pointer points
// into `properties` and lasts only as long as that vector is not changed.
const TiledProperty* FindProperty(const std::vector<TiledProperty>& properties, const char* name) {
    for (const TiledProperty& p : properties) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// An empty text is shown as "" so that a message never has a blank where a name should be.
std::string Shown(const std::string& text) { return text.empty() ? "\"\"" : text; }
