// SPDX-License-Identifier: MIT
#include "tiled/tiled_update.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "tiled/text_cursor.h"
#include "tiled/tiled_node.h"
#include "tiled/xml_tree.h"

namespace {

const char* const notOurs = ": not one of mapeditor-tool's exports (export to a new file instead)";

// A stretch of the old text and what takes its place.
struct Splice {
    uint32_t begin = 0;
    uint32_t end = 0;
    std::string text;
};

uint32_t ElementBegin(const XmlDocument& doc, uint32_t element) { return doc.elements[element].name.offset - 1; }

std::string_view ElementText(const XmlDocument& doc, uint32_t element) {
    const uint32_t begin = ElementBegin(doc, element);
    return std::string_view(doc.text).substr(begin, doc.elements[element].end - begin);
}

std::vector<uint32_t> Children(const XmlDocument& doc, uint32_t parent, std::string_view name) {
    std::vector<uint32_t> out;
    for (uint32_t c = doc.elements[parent].firstChild; c != xmlNone; c = doc.elements[c].nextSibling) {
        if (XmlName(doc, c) == name) out.push_back(c);
    }
    return out;
}

std::string Attribute(const XmlDocument& doc, uint32_t element, std::string_view name) {
    std::string_view value;
    return XmlAttribute(doc, element, name, value) ? std::string(value) : std::string();
}

// The <property> elements of `owner`'s <properties>.
std::vector<uint32_t> PropertyElements(const XmlDocument& doc, uint32_t owner) {
    std::vector<uint32_t> out;
    for (const uint32_t properties : Children(doc, owner, "properties")) {
        for (const uint32_t p : Children(doc, properties, "property")) out.push_back(p);
    }
    return out;
}

// A layer's role as import tells it: its role property, else its name.
std::string RoleOf(const XmlDocument& doc, uint32_t layer) {
    for (const uint32_t p : PropertyElements(doc, layer)) {
        if (Attribute(doc, p, "name") == "role") return Attribute(doc, p, "value");
    }
    return Attribute(doc, layer, "name");
}

// The tile layers in drawing order, those inside group layers too (the
// parser bounds the nesting).
void CollectLayers(const XmlDocument& doc, uint32_t parent, std::vector<uint32_t>& out) {
    for (uint32_t c = doc.elements[parent].firstChild; c != xmlNone; c = doc.elements[c].nextSibling) {
        if (XmlName(doc, c) == "layer") out.push_back(c);
        if (XmlName(doc, c) == "group") CollectLayers(doc, c, out);
    }
}

// The one element among `candidates` whose key is `key`; false with a reason
// naming `what` when none or several are.
template <typename Key>
bool FindOne(const XmlDocument& doc, const std::vector<uint32_t>& candidates, const Key& keyOf, const std::string& key,
             const std::string& what, uint32_t& found, std::string& error) {
    found = xmlNone;
    for (const uint32_t c : candidates) {
        if (keyOf(doc, c) != key) continue;
        if (found != xmlNone) {
            error = "it holds the " + what + " " + ShownText(key) + " twice: keep one";
            return false;
        }
        found = c;
    }
    if (found != xmlNone) return true;
    error = "it has no " + what + " " + ShownText(key) + notOurs;
    return false;
}

bool ParseGid(const std::string& text, uint32_t& gid) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), gid);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && gid > 0;
}

// A file's tilesets and tile layers that are ours, in the export's order.
struct Ours {
    std::vector<uint32_t> tilesets, layers;
};

bool CheckHeader(const XmlDocument& old, const TiledMap& map, std::string& error) {
    const uint32_t root = 0;
    const std::string orientation = Attribute(old, root, "orientation"),
                      axis = Attribute(old, root, "staggeraxis"), index = Attribute(old, root, "staggerindex");
    if (orientation != map.orientation || axis != map.staggerAxis || index != map.staggerIndex) {
        error = "it is a " + ShownText(orientation) + " map staggered on " + ShownText(axis) + " " +
                ShownText(index) + ", the export's is " + map.orientation + " on " + map.staggerAxis + " " +
                map.staggerIndex + notOurs;
        return false;
    }
    if (Attribute(old, root, "infinite") == "1") {
        error = std::string("it is an infinite map") + notOurs;
        return false;
    }
    std::string format;
    for (const uint32_t p : PropertyElements(old, root)) {
        if (Attribute(old, p, "name") == "format") format = Attribute(old, p, "value");
    }
    if (format != tiledFormatName) {
        error = "its format property is " + (format.empty() ? std::string("missing") : ShownText(format)) +
                ", not " + tiledFormatName + notOurs;
        return false;
    }
    const std::string width = Attribute(old, root, "width"), height = Attribute(old, root, "height");
    if (width != std::to_string(map.width) || height != std::to_string(map.height)) {
        error = "its grid is " + ShownText(width) + " x " + ShownText(height) + " tiles, the map needs " +
                std::to_string(map.width) + " x " + std::to_string(map.height) + " (" +
                std::to_string(map.width * 2) + " x " + std::to_string(map.height) +
                " cells): export to a new file, or resize the map to the file's grid";
        return false;
    }
    return true;
}

bool FindOurs(const XmlDocument& doc, const TiledMap& map, Ours& out, std::string& error) {
    const auto nameOf = [](const XmlDocument& d, uint32_t e) {
        return Attribute(d, e, "source").empty() ? Attribute(d, e, "name") : std::string();
    };
    const std::vector<uint32_t> tilesets = Children(doc, 0, "tileset");
    for (const TiledTileset& tileset : map.tilesets) {
        uint32_t found;
        if (!FindOne(doc, tilesets, nameOf, tileset.name, "embedded tileset", found, error)) return false;
        out.tilesets.push_back(found);
    }
    std::vector<uint32_t> layers;
    CollectLayers(doc, 0, layers);
    for (const TiledLayer& layer : map.layers) {
        const TiledProperty* role = FindProperty(layer.properties, "role");
        uint32_t found;
        if (!FindOne(doc, layers, RoleOf, role->value, "tile layer with the role", found, error)) return false;
        if (Children(doc, found, "data").size() != 1) {
            error = "layer " + ShownText(Attribute(doc, found, "name")) + " has no tile data" + notOurs;
            return false;
        }
        out.layers.push_back(found);
    }
    return true;
}

// Gives our tilesets the first gids they have in the old file, so that the
// tilesets the user added after them keep theirs; false when one of ours
// now holds more tiles than fit before the next.
bool KeepFirstGids(const XmlDocument& old, const std::vector<uint32_t>& oldTilesets, TiledMap& map,
                   std::string& error) {
    std::vector<std::pair<uint32_t, std::string>> allFirst;  // every tileset's first gid and name
    for (const uint32_t t : Children(old, 0, "tileset")) {
        uint32_t gid;
        if (!ParseGid(Attribute(old, t, "firstgid"), gid)) {
            error = "a tileset has firstgid " + ShownText(Attribute(old, t, "firstgid")) + ", not a tile id";
            return false;
        }
        const std::string source = Attribute(old, t, "source");
        allFirst.emplace_back(gid, source.empty() ? Attribute(old, t, "name") : source);
    }
    std::sort(allFirst.begin(), allFirst.end());
    std::vector<uint32_t> newFirst;
    for (size_t s = 0; s < map.tilesets.size(); ++s) {
        TiledTileset& tileset = map.tilesets[s];
        uint32_t first = 0;
        ParseGid(Attribute(old, oldTilesets[s], "firstgid"), first);
        const auto next = std::find_if(allFirst.begin(), allFirst.end(), [&](const auto& t) { return t.first > first; });
        if (next != allFirst.end() && uint64_t(first) + uint64_t(tileset.tileCount) > next->first) {
            error = "tileset " + ShownText(tileset.name) + " now holds " + std::to_string(tileset.tileCount) +
                    " tiles, more than fit before the tileset " + ShownText(next->second) + " at gid " +
                    std::to_string(next->first) + ": export to a new file";
            return false;
        }
        newFirst.push_back(tileset.firstGid);
        tileset.firstGid = first;
    }
    for (TiledLayer& layer : map.layers) {
        for (uint32_t& gid : layer.gids) {
            if (gid == 0) continue;
            for (size_t s = 0; s < map.tilesets.size(); ++s) {
                if (gid >= newFirst[s] && gid < newFirst[s] + uint32_t(map.tilesets[s].tileCount)) {
                    gid = map.tilesets[s].firstGid + (gid - newFirst[s]);
                    break;
                }
            }
        }
    }
    return true;
}

// The whitespace before `begin` on its line, so that a removed element leaves no empty line.
uint32_t LineStart(const std::string& text, uint32_t begin) {
    uint32_t at = begin;
    while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
    return at > 0 && text[at - 1] == '\n' ? at - 1 : begin;
}

// Our map properties, the old name "version" too, become the new ones at
// the place of the first; the user's stay where they are.
void SpliceMapProperties(const XmlDocument& old, const XmlDocument& fresh, const TiledMap& map,
                         std::vector<Splice>& splices) {
    const auto ours = [&](const std::string& name) {
        return name == "version" || FindProperty(map.properties, name.c_str()) != nullptr;
    };
    const std::vector<uint32_t> newProperties = PropertyElements(fresh, 0);
    const uint32_t newBegin = ElementBegin(fresh, newProperties.front());
    const std::string block = fresh.text.substr(newBegin, fresh.elements[newProperties.back()].end - newBegin);
    bool placed = false;
    for (const uint32_t p : PropertyElements(old, 0)) {
        if (!ours(Attribute(old, p, "name"))) continue;
        const uint32_t begin = ElementBegin(old, p);
        splices.push_back(Splice{placed ? LineStart(old.text, begin) : begin, old.elements[p].end,
                                 placed ? std::string() : block});
        placed = true;
    }
}

}  // namespace

bool UpdateTiledText(const std::string& oldText, TiledExport exported, std::string& newText,
                     std::vector<std::string>& oldImages, std::string& error) {
    XmlDocument old, fresh;
    if (!ParseXml(oldText, tiledTreeBudget, old, error)) return false;
    if (XmlName(old, 0) != "map") {
        error = "it is no TMX map: its top element is <" + ShownText(XmlName(old, 0)) + ">";
        return false;
    }
    TiledMap& map = exported.map;
    Ours oldOurs, newOurs;
    if (!CheckHeader(old, map, error) || !FindOurs(old, map, oldOurs, error) ||
        !KeepFirstGids(old, oldOurs.tilesets, map, error))
        return false;
    // The new export is written as today and read back, so that its elements can be copied whole.
    if (!ParseXml(FormatTiledMap(map, TiledFormat::Tmx), tiledTreeBudget, fresh, error) ||
        !FindOurs(fresh, map, newOurs, error))
        return false;

    oldImages.clear();
    for (const uint32_t t : oldOurs.tilesets) {
        for (const uint32_t image : Children(old, t, "image")) oldImages.push_back(Attribute(old, image, "source"));
    }
    std::vector<Splice> splices;
    SpliceMapProperties(old, fresh, map, splices);
    for (size_t s = 0; s < oldOurs.tilesets.size(); ++s) {
        const uint32_t o = oldOurs.tilesets[s];
        splices.push_back(Splice{ElementBegin(old, o), old.elements[o].end,
                                 std::string(ElementText(fresh, newOurs.tilesets[s]))});
    }
    for (size_t l = 0; l < oldOurs.layers.size(); ++l) {
        const uint32_t o = Children(old, oldOurs.layers[l], "data").front();
        const uint32_t n = Children(fresh, newOurs.layers[l], "data").front();
        splices.push_back(Splice{ElementBegin(old, o), old.elements[o].end, std::string(ElementText(fresh, n))});
    }
    std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) { return a.begin < b.begin; });
    newText.clear();
    uint32_t at = 0;
    for (const Splice& splice : splices) {
        newText.append(old.text, at, splice.begin - at);
        newText += splice.text;
        at = splice.end;
    }
    newText.append(old.text, at, std::string::npos);
    return true;
}
