// SPDX-License-Identifier: MIT
#include "tiled/tiled_update.h"

#include <algorithm>
#include <utility>

#include "tiled/text_cursor.h"
#include "tiled/tiled_node.h"

namespace {

// Ends every reason that means the file is not one of the export's outputs.
const char* const notOurs = ": not one of mapeditor-tool's exports (export to a new file instead)";

bool IsTmx(TiledNode node) { return node.document->format == TiledFormat::Tmx; }

// A stretch of the old text and what takes its place.
struct Splice {
    uint32_t begin = 0;
    uint32_t end = 0;
    std::string text;
};

// Copies the node's whole extent, so a TMX element comes with its tags and a TMJ value without its
// member name.
std::string TextOf(TiledNode node) {
    uint32_t begin, end;
    NodeExtent(node, begin, end);
    return DocumentText(*node.document).substr(begin, end - begin);
}

// The value of `owner`'s property `name`, empty when it has none.
bool PropertyOf(TiledNode owner, const char* name, std::string& value, std::string& error) {
    // Cleared first, so a missing property reads as empty. The first property with that name
    // decides; any later ones are never looked at.
    value.clear();
    std::vector<TiledNode> properties;
    if (!PropertyNodes(owner, properties, error)) return false;
    for (const TiledNode& p : properties) {
        const std::string key = NodeText(p, "name");
        if (key == name) return PropertyValue(p, key, value, error);
    }
    return true;
}

// A layer's role as import tells it: its role property, else its name.
bool RoleOf(TiledNode layer, std::string& role, std::string& error) {
    // An empty role property also falls back to the name, not only a missing one.
    if (!PropertyOf(layer, "role", role, error)) return false;
    if (role.empty()) role = NodeText(layer, "name");
    return true;
}

// The tile layers in drawing order, those inside group layers too (the
// parsers bound the nesting).
bool CollectLayers(TiledNode parent, std::vector<TiledNode>& out, std::string& error) {
    std::vector<TiledLayerNode> layers;
    if (!LayerNodes(parent, layers, error)) return false;
    for (const TiledLayerNode& layer : layers) {
        // A group's tile layers take the group's place in the list, which keeps drawing order.
        // Layers of other kinds are skipped.
        if (layer.kind == "tilelayer") out.push_back(layer.node);
        if (layer.kind == "group" && !CollectLayers(layer.node, out, error)) return false;
    }
    return true;
}

// A tile layer's data: TMX's <data> children, TMJ's "data" member.
std::vector<TiledNode> DataOf(TiledNode layer) {
    std::vector<TiledNode> out;
    // Every <data> child is collected, so FindOurs can refuse a layer with none or with more than
    // one.
    if (IsTmx(layer)) {
        const XmlDocument& doc = layer.document->xml;
        for (uint32_t c = doc.elements[layer.index].firstChild; c != xmlNone; c = doc.elements[c].nextSibling) {
            if (XmlName(doc, c) == "data") out.push_back(TiledNode{layer.document, c});
        }
        return out;
    }
    const uint32_t data = JsonMember(layer.document->json, layer.index, "data");
    if (data != jsonNone) out.push_back(TiledNode{layer.document, data});
    return out;
}

struct Keyed {
    std::string key;
    TiledNode node;
};

// The one node among `candidates` whose key is `key`; false with a reason
// naming `what` when none or several are.
bool FindOne(const std::vector<Keyed>& candidates, const std::string& key, const std::string& what, TiledNode& found,
             std::string& error) {
    // Scans all the candidates, so a second match anywhere is refused rather than taking the
    // first. Keys must match exactly.
    bool any = false;
    for (const Keyed& c : candidates) {
        if (c.key != key) continue;
        if (any) {
            error = "it holds the " + what + " " + ShownText(key) + " twice: keep one";
            return false;
        }
        found = c.node;
        any = true;
    }
    if (any) return true;
    error = "it has no " + what + " " + ShownText(key) + notOurs;
    return false;
}

// A file's tilesets and tile layers that are ours, in the export's order.
struct Ours {
    std::vector<TiledNode> tilesets, layers;
};

bool CheckHeader(TiledNode root, const TiledMap& map, std::string& error) {
    const std::string orientation = NodeText(root, "orientation"), axis = NodeText(root, "staggeraxis"),
                      index = NodeText(root, "staggerindex");
    // A missing attribute reads as empty, so it differs from the export's settings and the file is
    // refused.
    if (orientation != map.orientation || axis != map.staggerAxis || index != map.staggerIndex) {
        error = "it is a " + ShownText(orientation) + " map staggered on " + ShownText(axis) + " " +
                ShownText(index) + ", the export's is " + map.orientation + " on " + map.staggerAxis + " " +
                map.staggerIndex + notOurs;
        return false;
    }
    if (NodeFlag(root, "infinite", false)) {
        error = std::string("it is an infinite map") + notOurs;
        return false;
    }
    std::string format;
    if (!PropertyOf(root, "format", format, error)) return false;
    if (format != tiledFormatName) {
        error = "its format property is " + (format.empty() ? std::string("missing") : ShownText(format)) +
                ", not " + tiledFormatName + notOurs;
        return false;
    }
    long width = 0, height = 0;
    // A missing width or height reads as 0 and then differs from the map's size.
    if (!NodeInt(root, "width", 0, 0, 1L << 30, width, error) || !NodeInt(root, "height", 0, 0, 1L << 30, height, error))
        return false;
    if (width != map.width || height != map.height) {
        // The message gives cells as twice the width: a 40 x 30 map is shown as 80 x 30 cells.
        error = "its grid is " + std::to_string(width) + " x " + std::to_string(height) + " tiles, the map needs " +
                std::to_string(map.width) + " x " + std::to_string(map.height) + " (" +
                std::to_string(map.width * 2) + " x " + std::to_string(map.height) +
                " cells): export to a new file, or resize the map to the file's grid";
        return false;
    }
    return true;
}

bool FindOurs(TiledNode root, const TiledMap& map, Ours& out, std::string& error) {
    std::vector<TiledNode> nodes;
    std::vector<Keyed> tilesets, layers;
    if (!NodeList(root, TiledField("tileset", "tilesets"), nodes, error)) return false;
    for (const TiledNode& t : nodes)
        tilesets.push_back(Keyed{NodeText(t, "source").empty() ? NodeText(t, "name") : std::string(), t});
    // Found in map.tilesets order, so entry s pairs with map.tilesets[s] in KeepFirstGids and with
    // the fresh export's entry s in UpdateTiledText.
    for (const TiledTileset& tileset : map.tilesets) {
        TiledNode found;
        if (!FindOne(tilesets, tileset.name, "embedded tileset", found, error)) return false;
        out.tilesets.push_back(found);
    }
    nodes.clear();
    if (!CollectLayers(root, nodes, error)) return false;
    for (const TiledNode& layer : nodes) {
        std::string role;
        if (!RoleOf(layer, role, error)) return false;
        layers.push_back(Keyed{role, layer});
    }
    for (const TiledLayer& layer : map.layers) {
        const TiledProperty* role = FindProperty(layer.properties, "role");
        TiledNode found;
        if (!FindOne(layers, role->value, "tile layer with the role", found, error)) return false;
        // Only a layer with exactly one data node can have that node replaced.
        if (DataOf(found).size() != 1) {
            error = "layer " + ShownText(NodeText(found, "name")) + " has no tile data" + notOurs;
            return false;
        }
        out.layers.push_back(found);
    }
    return true;
}

// Gives our tilesets the first gids they have in the old file, so that the
// tilesets the user added after them keep theirs; false when one of ours
// now holds more tiles than fit before the next.
bool KeepFirstGids(TiledNode root, const std::vector<TiledNode>& oldTilesets, TiledMap& map, std::string& error) {
    const auto firstGidOf = [&](TiledNode t, long& gid) {
        // The fallback is 0, below the allowed range, so a missing firstgid is told apart and
        // refused.
        if (!NodeInt(t, "firstgid", 0, 1, 0xFFFFFFFFL, gid, error)) return false;
        if (gid != 0) return true;
        error = "a tileset has no firstgid";
        return false;
    };
    std::vector<TiledNode> nodes;
    if (!NodeList(root, TiledField("tileset", "tilesets"), nodes, error)) return false;
    std::vector<std::pair<long, std::string>> allFirst;  // every tileset's first gid and name
    for (const TiledNode& t : nodes) {
        long gid;
        if (!firstGidOf(t, gid)) return false;
        const std::string source = NodeText(t, "source");
        // A tileset is named in messages by its source file when it has one, else by its name.
        allFirst.emplace_back(gid, source.empty() ? NodeText(t, "name") : source);
    }
    // Sorting by first gid lets find_if below find the nearest tileset after ours.
    std::sort(allFirst.begin(), allFirst.end());
    std::vector<uint32_t> newFirst;
    for (size_t s = 0; s < map.tilesets.size(); ++s) {
        TiledTileset& tileset = map.tilesets[s];
        long first = 0;
        if (!firstGidOf(oldTilesets[s], first)) return false;
        const auto next = std::find_if(allFirst.begin(), allFirst.end(), [&](const auto& t) { return t.first > first; });
        // For example, ours at gid 1 with 300 tiles and the next tileset at 257 is refused, since
        // 301 > 257. With 256 tiles it fits exactly.
        if (next != allFirst.end() && first + long(tileset.tileCount) > next->first) {
            error = "tileset " + ShownText(tileset.name) + " now holds " + std::to_string(tileset.tileCount) +
                    " tiles, more than fit before the tileset " + ShownText(next->second) + " at gid " +
                    std::to_string(next->first) + ": export to a new file";
            return false;
        }
        // Keeps the first gid the export gave, so the layers' gids can be moved across below.
        newFirst.push_back(tileset.firstGid);
        tileset.firstGid = uint32_t(first);
    }
    for (TiledLayer& layer : map.layers) {
        // For example, a tileset the export put at 1 and the old file at 101 turns gid 5 into 105.
        // Gid 0 (no tile) and gids outside all of ours are left as they are.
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
    // For example, "\n    <property" gives the index of the newline, so the removal takes the line
    // break and the indent. When other text comes first on the line, `begin` is kept.
    uint32_t at = begin;
    while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
    return at > 0 && text[at - 1] == '\n' ? at - 1 : begin;
}

// Our map properties, the old name "version" too, become the new ones at
// the place of the first; the user's stay where they are. A TMJ property
// goes with the comma before it (it is never the list's first: the first
// of ours is kept).
bool SpliceMapProperties(TiledNode oldRoot, TiledNode newRoot, const TiledMap& map, std::vector<Splice>& splices,
                         std::string& error) {
    const auto ours = [&](const std::string& name) {
        return name == "version" || FindProperty(map.properties, name.c_str()) != nullptr;
    };
    std::vector<TiledNode> oldProperties, newProperties;
    if (!PropertyNodes(oldRoot, oldProperties, error) || !PropertyNodes(newRoot, newProperties, error)) return false;
    // The block runs from the start of the first new property to the end of the last, with
    // whatever separates them.
    uint32_t newBegin, newEnd, unused;
    NodeExtent(newProperties.front(), newBegin, unused);
    NodeExtent(newProperties.back(), unused, newEnd);
    const std::string block = DocumentText(*newRoot.document).substr(newBegin, newEnd - newBegin);
    const std::string& text = DocumentText(*oldRoot.document);
    bool placed = false;
    for (size_t p = 0; p < oldProperties.size(); ++p) {
        if (!ours(NodeText(oldProperties[p], "name"))) continue;
        uint32_t begin, end;
        NodeExtent(oldProperties[p], begin, end);
        // The first of ours in the old file takes the whole new block and the rest are removed. If
        // the old file holds none of ours, no splice is made.
        if (!placed) {
            splices.push_back(Splice{begin, end, block});
            placed = true;
            continue;
        }
        if (IsTmx(oldRoot)) {
            begin = LineStart(text, begin);
        } else {
            // A removal starts at the end of the property before it. When that one was removed
            // too, the two stretches meet but do not overlap.
            NodeExtent(oldProperties[p - 1], unused, begin);
        }
        splices.push_back(Splice{begin, end, std::string()});
    }
    return true;
}

// A TMJ layer's new data is a list of numbers: an "encoding" and a
// "compression" the user chose in Tiled would no longer describe it.
void SpliceJsonEncoding(TiledNode layer, std::vector<Splice>& splices) {
    const JsonDocument& json = layer.document->json;
    // For example, "encoding": "base64" becomes "csv" and a "compression" becomes "". Values
    // already plain are left untouched, and missing members are not added.
    for (const auto& [key, plain] : {std::pair<const char*, const char*>{"encoding", "\"csv\""}, {"compression", "\"\""}}) {
        const uint32_t member = JsonMember(json, layer.index, key);
        if (member == jsonNone) continue;
        const JsonValue& value = json.values[member];
        if (std::string_view(json.text).substr(value.begin, value.end - value.begin) != plain)
            splices.push_back(Splice{value.begin, value.end, plain});
    }
}

}  // namespace

bool UpdateTiledText(const std::string& oldText, TiledFormat format, TiledExport exported, std::string& newText,
                     std::vector<std::string>& oldImages, std::string& error) {
    TiledDocument old, fresh;
    // `exported` is taken by value, so KeepFirstGids changes only this copy. The fresh export
    // below is formatted with the kept first gids and moved tile numbers.
    if (!ParseTiledDocument(oldText, format, TiledFileKind::Map, old, error)) return false;
    TiledMap& map = exported.map;
    Ours oldOurs, newOurs;
    if (!CheckHeader(RootOf(old), map, error) || !FindOurs(RootOf(old), map, oldOurs, error) ||
        !KeepFirstGids(RootOf(old), oldOurs.tilesets, map, error))
        return false;
    // The new export is written as today and read back, so that its parts can be copied whole.
    if (!ParseTiledDocument(FormatTiledMap(map, format), format, TiledFileKind::Map, fresh, error) ||
        !FindOurs(RootOf(fresh), map, newOurs, error))
        return false;

    oldImages.clear();
    // The old picture names are gathered before the splices, while the old tilesets still name
    // them.
    for (const TiledNode& t : oldOurs.tilesets) {
        if (!ForEachTilesetPart(t, [&](TiledNode part, bool isImage) {
                if (isImage) oldImages.push_back(NodeText(part, TiledField("source", "image")));
                return true;
            }, error))
            return false;
    }
    std::vector<Splice> splices;
    if (!SpliceMapProperties(RootOf(old), RootOf(fresh), map, splices, error)) return false;
    // Our tilesets are replaced whole. For layers, only the data node is replaced, so the layer's
    // attributes and properties stay as the file has them.
    for (size_t s = 0; s < oldOurs.tilesets.size(); ++s) {
        uint32_t begin, end;
        NodeExtent(oldOurs.tilesets[s], begin, end);
        splices.push_back(Splice{begin, end, TextOf(newOurs.tilesets[s])});
    }
    for (size_t l = 0; l < oldOurs.layers.size(); ++l) {
        uint32_t begin, end;
        NodeExtent(DataOf(oldOurs.layers[l]).front(), begin, end);
        splices.push_back(Splice{begin, end, TextOf(DataOf(newOurs.layers[l]).front())});
        if (format == TiledFormat::Tmj) SpliceJsonEncoding(oldOurs.layers[l], splices);
    }
    // Splices are applied in order of position. The copy between them assumes none overlaps the
    // next.
    std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) { return a.begin < b.begin; });
    const std::string& text = DocumentText(old);
    newText.clear();
    uint32_t at = 0;
    for (const Splice& splice : splices) {
        // Copies the untouched text between the previous splice and this one.
        newText.append(text, at, splice.begin - at);
        newText += splice.text;
        at = splice.end;
    }
    // Copies everything after the last splice.
    newText.append(text, at, std::string::npos);
    return true;
}
