// SPDX-License-Identifier: MIT
#include "tiled/tiled_mapping.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <unordered_map>

#include "analysis/relevel.h"
#include "tiled/text_cursor.h"

namespace {

constexpr int tilePixelWidth = 64;
constexpr int tilePixelHeight = 32;
// Wide enough for the nine levels in one row, small enough to stay a picture.
constexpr int pictureColumns = 9;

// The layers' roles, each also its default name.
struct LayerRole {
    const char* role;
    const char* name;
};
constexpr LayerRole borderRole{"border", "border"};
constexpr LayerRole terrainRole{"terrain", "terrain"};
constexpr LayerRole ownersRole{"owners", "owners"};
constexpr LayerRole sitesRole{"sites", "sites"};
constexpr LayerRole gridRole{"grid", "grid"};
constexpr LayerRole borderGridRole{"border-grid", "border grid"};
constexpr LayerRole exportedRole{"exported-heights", "exported heights"};
constexpr LayerRole allRoles[] = {borderRole, terrainRole, ownersRole, sitesRole,
                                  gridRole,   borderGridRole, exportedRole};

TiledProperty IntProperty(const char* name, long value) { return TiledProperty{name, "int", std::to_string(value)}; }

// The tile of cell `index` in a layer's row-by-row data.
size_t TileOfCell(GridSize grid, size_t index) {
    const GridPoint p = CellPoint(grid, index);
    return size_t(p.y) * (grid.width / 2) + size_t(p.x / 2);
}

// The tilesets of an export, in the order of their ids.
constexpr const char* tilesetNames[] = {"terrain", "owners", "sites", "decoration"};

std::string TilesetPictureName(const std::string& pictureStem, const char* tileset) {
    return pictureStem + "-" + tileset + ".png";
}

struct TilesetBuilder {
    TiledTileset tileset;
    TilesetPicture picture;
};

TilesetBuilder StartTileset(const char* name, const std::string& pictureStem) {
    TilesetBuilder b;
    b.tileset.name = name;
    b.tileset.tileWidth = tilePixelWidth;
    b.tileset.tileHeight = tilePixelHeight;
    b.tileset.transparent = "ff00ff";
    b.picture.fileName = TilesetPictureName(pictureStem, name);
    return b;
}

// Adds a tile; returns its id.
uint32_t AddTile(TilesetBuilder& b, TileLook look, std::vector<TiledProperty> properties) {
    const uint32_t id = uint32_t(b.picture.tiles.size());
    b.picture.tiles.push_back(look);
    b.tileset.tiles.push_back(TiledTile{id, std::move(properties)});
    return id;
}

// The tileset counts every slot of its picture, the blank ones of its last
// row too: Tiled and other loaders count the tiles from the picture, and a
// smaller count would let the next tileset's ids overlap this one's.
void FinishTileset(TilesetBuilder& b, const std::string& directoryless, uint32_t& nextGid, TiledExport& out) {
    const int count = int(b.picture.tiles.size());
    b.picture.columns = std::min(count, pictureColumns);
    const int rows = (count + b.picture.columns - 1) / b.picture.columns;
    b.tileset.firstGid = nextGid;
    b.tileset.tileCount = rows * b.picture.columns;
    b.tileset.columns = b.picture.columns;
    b.tileset.image = directoryless;
    b.tileset.imageWidth = b.picture.columns * tilePixelWidth;
    b.tileset.imageHeight = rows * tilePixelHeight;
    nextGid += uint32_t(b.tileset.tileCount);
    out.map.tilesets.push_back(std::move(b.tileset));
    out.pictures.push_back(std::move(b.picture));
}

// The last path component: the map names its pictures relative to itself.
std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

TiledLayer MakeLayer(const LayerRole& role, GridSize grid, bool visible, bool decoration) {
    TiledLayer layer;
    layer.name = role.name;
    layer.visible = visible;
    layer.locked = decoration || !visible;
    layer.properties.push_back(TiledProperty{"role", "string", role.role});
    if (decoration) layer.properties.push_back(TiledProperty{"decoration", "bool", "true"});
    layer.gids.assign(size_t(grid.width / 2) * grid.height, 0);
    return layer;
}

// A layer one row pair above the map whose shifted row 1 lies where the
// editor draws its border row, y = -1 (odd columns only).
TiledLayer MakeBorderRowLayer(const LayerRole& role, GridSize grid, bool visible, uint32_t gid) {
    TiledLayer layer = MakeLayer(role, grid, visible, true);
    layer.offsetY = -tilePixelHeight;  // two rows of 16 pixels up
    for (size_t c = 0; c < size_t(grid.width / 2); ++c) layer.gids[size_t(grid.width / 2) + c] = gid;
    return layer;
}

}  // namespace

std::vector<std::string> TilesetPictureNames(const std::string& pictureStem) {
    std::vector<std::string> names;
    for (const char* tileset : tilesetNames) names.push_back(TilesetPictureName(pictureStem, tileset));
    return names;
}

namespace {

// The first tile id of each meaning, once the tilesets are made.
struct ExportGids {
    std::map<int, uint32_t> height, owner;
    uint32_t firstSite = 0, border = 0, grid = 0;
};

// The four tilesets and their pictures: a terrain tile per height the map
// holds, an owner tile per player and per odd owner, a site per marker
// colour, and the border and grid tiles.
ExportGids AddTilesets(const Map& map, int colourCount, const std::string& pictureStem, TiledExport& out) {
    // Values a loaded map may hold outside the editor's ranges get tiles of their own.
    std::set<int> oddHeights, oddOwners;
    const int ownerTop = std::max(colourCount, int(map.playerCount));
    for (const Cell& cell : map.cells) {
        if (cell.height < lowestHeight || cell.height > highestHeight) oddHeights.insert(cell.height);
        if (cell.owner != 0 && (cell.owner < 1 || cell.owner > ownerTop)) oddOwners.insert(cell.owner);
    }
    uint32_t nextGid = 1;
    ExportGids gids;

    TilesetBuilder terrain = StartTileset(tilesetNames[0], pictureStem);
    auto addHeight = [&](int height) {
        const int level = std::clamp(height, int(lowestHeight), int(highestHeight));
        gids.height[height] = nextGid + AddTile(terrain, TileLook{TileLookKind::Ground, level, 0},
                                              {IntProperty(heightProperty, height)});
    };
    for (int h = lowestHeight; h <= highestHeight; ++h) addHeight(h);
    for (const int h : oddHeights) addHeight(h);
    FinishTileset(terrain, BaseName(terrain.picture.fileName), nextGid, out);

    TilesetBuilder owners = StartTileset(tilesetNames[1], pictureStem);
    auto addOwner = [&](int owner) {
        const int id = owner & 0xFF;  // the editor draws by the low byte, and nothing for 0
        const TileLook look = id == 0 ? TileLook{} : TileLook{TileLookKind::Territory, 0, std::min(id, colourCount)};
        gids.owner[owner] = nextGid + AddTile(owners, look, {IntProperty("owner", owner)});
    };
    for (int owner = 1; owner <= ownerTop; ++owner) addOwner(owner);
    for (const int owner : oddOwners) addOwner(owner);
    FinishTileset(owners, BaseName(owners.picture.fileName), nextGid, out);

    // One landing site per marker colour: the colour comes from the owner.
    TilesetBuilder sites = StartTileset(tilesetNames[2], pictureStem);
    gids.firstSite = nextGid;
    for (int colour = 0; colour <= colourCount; ++colour) {
        AddTile(sites, TileLook{TileLookKind::LandingSite, 0, colour}, {TiledProperty{"site", "bool", "true"}});
    }
    FinishTileset(sites, BaseName(sites.picture.fileName), nextGid, out);

    TilesetBuilder decoration = StartTileset(tilesetNames[3], pictureStem);
    gids.border = nextGid + AddTile(decoration, TileLook{TileLookKind::Border, 0, 0},
                                                 {TiledProperty{"decoration", "string", "border"}});
    gids.grid = nextGid + AddTile(decoration, TileLook{TileLookKind::Grid, 0, 0},
                                               {TiledProperty{"decoration", "string", "grid"}});
    FinishTileset(decoration, BaseName(decoration.picture.fileName), nextGid, out);

    return gids;
}

// The layers, bottom to top, each cell's tile placed as Tiled staggers them.
void AddLayers(GridSize grid, const Map& map, int colourCount, const ExportGids& gids, TiledMap& out) {
    TiledLayer terrainLayer = MakeLayer(terrainRole, grid, true, false);
    TiledLayer ownersLayer = MakeLayer(ownersRole, grid, true, false);
    TiledLayer sitesLayer = MakeLayer(sitesRole, grid, true, false);
    TiledLayer gridLayer = MakeLayer(gridRole, grid, false, true);
    for (size_t i = 0; i < map.cells.size(); ++i) {
        const Cell& cell = map.cells[i];
        const size_t tile = TileOfCell(grid, i);
        terrainLayer.gids[tile] = gids.height.at(cell.height);
        if (cell.owner != 0) ownersLayer.gids[tile] = gids.owner.at(cell.owner);
        if (cell.landingSite) sitesLayer.gids[tile] = gids.firstSite + uint32_t(std::min(cell.owner & 0xFF, colourCount));
        gridLayer.gids[tile] = gids.grid;
    }
    TiledLayer exported = MakeLayer(exportedRole, grid, false, false);
    exported.gids = terrainLayer.gids;

    out.layers.push_back(MakeBorderRowLayer(borderRole, grid, true, gids.border));
    out.layers.push_back(std::move(terrainLayer));
    out.layers.push_back(std::move(ownersLayer));
    out.layers.push_back(std::move(sitesLayer));
    out.layers.push_back(std::move(gridLayer));
    out.layers.push_back(MakeBorderRowLayer(borderGridRole, grid, false, gids.grid));
    out.layers.push_back(std::move(exported));
}

}  // namespace

TiledExport MakeTiledExport(GridSize grid, const Map& map, int colourCount, const std::string& pictureStem) {
    TiledExport out;
    TiledMap& tiled = out.map;
    tiled.width = grid.width / 2;
    tiled.height = grid.height;
    tiled.properties = {TiledProperty{"format", "string", tiledFormatName},
                        IntProperty(versionProperty, tiledFormatVersion), IntProperty("players", map.playerCount),
                        TiledProperty{"size", "string",
                                      std::to_string(grid.width) + "x" + std::to_string(grid.height)}};
    const ExportGids gids = AddTilesets(map, colourCount, pictureStem, out);
    AddLayers(grid, map, colourCount, gids, tiled);
    return out;
}

namespace {

// What one global tile id means, found once per id.
struct TileMeaning {
    bool known = false;  // in a tileset at all
    std::string where;   // "tile 3 of tileset owners", for messages
    bool hasHeight = false, hasOwner = false, hasSite = false;
    int16_t height = 0, owner = 0;
    bool site = false;
};

bool ParseInt16(const std::string& text, int16_t& value) {
    long v;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto result = std::from_chars(first, last, v);
    if (result.ec != std::errc() || result.ptr != last || v < INT16_MIN || v > INT16_MAX) return false;
    value = int16_t(v);
    return true;
}

bool ParseBool(const std::string& text, bool& value) {
    if (text == "true" || text == "1") value = true;
    else if (text == "false" || text == "0") value = false;
    else return false;
    return true;
}

std::string TileName(const TiledTileset& set, uint32_t id) {
    return "tile " + std::to_string(id) + " of tileset " + ShownText(set.name.empty() ? set.source : set.name);
}

// The tiles of all tilesets by global id, built once: a look-up is a
// binary search, not a walk through every tileset and tile.
struct TileIndex {
    std::vector<const TiledTileset*> sets;  // by first id
    std::vector<std::vector<const TiledTile*>> tiles;  // each set's tiles with properties, by id
};

TileIndex IndexTiles(const TiledMap& tiled) {
    TileIndex index;
    for (const TiledTileset& t : tiled.tilesets) index.sets.push_back(&t);
    std::stable_sort(index.sets.begin(), index.sets.end(),
                     [](const TiledTileset* a, const TiledTileset* b) { return a->firstGid < b->firstGid; });
    for (const TiledTileset* set : index.sets) {
        std::vector<const TiledTile*> tiles;
        for (const TiledTile& tile : set->tiles) tiles.push_back(&tile);
        std::stable_sort(tiles.begin(), tiles.end(), [](const TiledTile* a, const TiledTile* b) { return a->id < b->id; });
        index.tiles.push_back(std::move(tiles));
    }
    return index;
}

// What a tile's properties say, or false with the reason when a value is
// not what the export writes.
bool TileProperties(const TiledTileset& set, const TiledTile& tile, TileMeaning& meaning, std::string& error) {
    for (const TiledProperty& p : tile.properties) {
        // Files exported before the names were changed say "height".
        const bool height = p.name == heightProperty || p.name == "height", owner = p.name == "owner";
        if (!height && !owner) {
            if (p.name == "site") meaning.hasSite = ParseBool(p.value, meaning.site);
            continue;
        }
        int16_t& value = height ? meaning.height : meaning.owner;
        if (!ParseInt16(p.value, value)) {
            error = TileName(set, tile.id) + " has " + ShownText(p.name) + " " + ShownText(p.value) +
                    ", not a whole number from -32768 to 32767";
            return false;
        }
        (height ? meaning.hasHeight : meaning.hasOwner) = true;
    }
    return true;
}

bool MeaningOf(const TileIndex& index, uint32_t gid, TileMeaning& meaning, std::string& error) {
    meaning = TileMeaning();
    // The last tileset starting at or before the id holds it.
    const auto after = std::upper_bound(index.sets.begin(), index.sets.end(), gid,
                                        [](uint32_t g, const TiledTileset* t) { return g < t->firstGid; });
    if (after == index.sets.begin()) return true;
    const size_t s = size_t(after - index.sets.begin()) - 1;
    const TiledTileset& set = *index.sets[s];
    const uint32_t id = gid - set.firstGid;
    if (set.tileCount > 0 && id >= uint32_t(set.tileCount)) return true;
    meaning.known = true;
    meaning.where = TileName(set, id);
    const auto& tiles = index.tiles[s];
    const auto tile = std::lower_bound(tiles.begin(), tiles.end(), id,
                                       [](const TiledTile* t, uint32_t i) { return t->id < i; });
    for (auto t = tile; t != tiles.end() && (*t)->id == id; ++t) {
        if (!TileProperties(set, **t, meaning, error)) return false;
    }
    return true;
}

// Two tiles that both say the same height (or owner) would read alike
// though they are drawn apart: one of them was marked by mistake.
bool CheckTilesDiffer(const TiledMap& tiled, std::string& error) {
    std::map<int, std::string> heights, owners;
    for (const TiledTileset& set : tiled.tilesets) {
        for (const TiledTile& tile : set.tiles) {
            TileMeaning meaning;
            std::string unused;  // a malformed value is refused where a layer uses the tile
            if (!TileProperties(set, tile, meaning, unused)) continue;
            for (const bool height : {true, false}) {
                if (!(height ? meaning.hasHeight : meaning.hasOwner)) continue;
                const int value = height ? meaning.height : meaning.owner;
                auto& seen = height ? heights : owners;
                const auto first = seen.emplace(value, TileName(set, tile.id));
                if (first.second) continue;
                error = first.first->second + " and " + TileName(set, tile.id) + " both have " +
                        (height ? "height " : "owner ") + std::to_string(value) + ": give each its own";
                return false;
            }
        }
    }
    return true;
}

uint32_t GidAt(const TiledLayer& layer, size_t tile) { return layer.gids.empty() ? 0 : layer.gids[tile]; }

struct LayerReader {
    GridSize grid;
    TileIndex index;
    std::unordered_map<uint32_t, TileMeaning> meanings;
    std::string error;

    const TileMeaning* Meaning(uint32_t gid) {
        auto found = meanings.find(gid);
        if (found == meanings.end()) {
            TileMeaning meaning;
            if (!MeaningOf(index, gid, meaning, error)) return nullptr;
            found = meanings.emplace(gid, std::move(meaning)).first;
        }
        return &found->second;
    }

    // Calls take(cell, meaning) for every cell with a tile; false with a reason
    // for a tile that is not ours or lacks `property`.
    template <class Take>
    bool Read(const TiledLayer& layer, const char* property, bool TileMeaning::*has, std::vector<std::string>& notes,
              Take take) {
        long flipped = 0;
        const size_t count = size_t(grid.width) * (grid.height / 2);
        for (size_t cell = 0; cell < count; ++cell) {
            uint32_t gid = GidAt(layer, TileOfCell(grid, cell));
            if ((gid & tiledFlipBits) != 0) ++flipped;
            gid &= ~tiledFlipBits;
            if (gid == 0) continue;
            const TileMeaning* meaning = Meaning(gid);
            if (meaning == nullptr) {
                error = "layer " + ShownText(layer.name) + ", cell " + CellName(grid, cell) + ": " + error;
                return false;
            }
            if (!meaning->known || !(meaning->*has)) {
                error = "layer " + ShownText(layer.name) + ", cell " + CellName(grid, cell) + ": " +
                        (meaning->known ? meaning->where + " has no " + property + " property"
                                        : "tile " + std::to_string(gid) + " belongs to no tileset") +
                        ", so it is not one of the export's " + property + " tiles";
                return false;
            }
            take(cell, *meaning);
        }
        if (flipped > 0)
            notes.push_back("layer " + ShownText(layer.name) + ": " + std::to_string(flipped) +
                            (flipped == 1 ? " flipped tile read as not flipped" : " flipped tiles read as not flipped"));
        return true;
    }
};

// The layer that plays `role`: by its role property, else by its name.
bool FindLayers(const TiledMap& tiled, const TiledLayer* found[], std::vector<std::string>& notes, std::string& error) {
    const size_t roleCount = sizeof allRoles / sizeof allRoles[0];
    for (size_t r = 0; r < roleCount; ++r) found[r] = nullptr;
    for (const TiledLayer& layer : tiled.layers) {
        const TiledProperty* role = FindProperty(layer.properties, "role");
        size_t match = roleCount;
        for (size_t r = 0; r < roleCount; ++r) {
            if (role != nullptr ? role->value == allRoles[r].role : layer.name == allRoles[r].name) match = r;
        }
        if (match == roleCount || layer.kind != "tilelayer") {
            notes.push_back("layer " + ShownText(layer.name) + " is not one of the export's; ignored");
            continue;
        }
        if (found[match] != nullptr) {
            error = "layers " + ShownText(found[match]->name) + " and " + ShownText(layer.name) + " both hold the " + allRoles[match].role +
                    ": remove one";
            return false;
        }
        found[match] = &layer;
    }
    return true;
}

// "<setting> <value>", or "no <setting>" for a file that gives none, so that
// a message never holds an empty word.
std::string Setting(const char* setting, const std::string& value) {
    return value.empty() ? std::string("no ") + setting : setting + (" " + ShownText(value));
}

bool CheckMapSettings(const TiledMap& tiled, std::string& error) {
    if (tiled.orientation != "staggered" || tiled.staggerAxis != "y" || tiled.staggerIndex != "odd") {
        error = (tiled.orientation.empty() ? std::string("the map has no orientation")
                                           : "the map is " + ShownText(tiled.orientation)) +
                (tiled.orientation == "staggered" || tiled.orientation == "hexagonal"
                     ? " with " + Setting("stagger axis", tiled.staggerAxis) + " and " +
                           Setting("stagger index", tiled.staggerIndex)
                     : std::string()) +
                ": mapeditor-tool reads staggered maps with stagger axis y and stagger index odd, as it exports them";
        return false;
    }
    if (tiled.width < 1 || tiled.height < 1 || tiled.height % 2 != 0) {
        error = "the map is " + std::to_string(tiled.width) + " x " + std::to_string(tiled.height) +
                " tiles: a map needs an even, non-zero number of rows";
        return false;
    }
    if (!TiledMapFitsAMap(tiled.width, tiled.height, error)) return false;
    const TiledProperty* format = FindProperty(tiled.properties, "format");
    if (format != nullptr && format->value != tiledFormatName) {
        error = "its format property says " + ShownText(format->value) + ", not " + tiledFormatName;
        return false;
    }
    const TiledProperty* version = FindProperty(tiled.properties, versionProperty);
    if (version == nullptr) version = FindProperty(tiled.properties, "version");  // as exported before
    long number = 0;
    if (version != nullptr) {
        const auto result = std::from_chars(version->value.data(), version->value.data() + version->value.size(), number);
        if (result.ec != std::errc() || number > tiledFormatVersion) {
            error = "it is of format version " + ShownText(version->value) + "; this mapeditor-tool reads version " +
                    std::to_string(tiledFormatVersion);
            return false;
        }
    }
    return true;
}

}  // namespace

bool TiledMapFitsAMap(int width, int height, std::string& error) {
    // W/2 x H tiles hold W x H / 2 cells: one tile a cell.
    if (long(width) * height <= maxCellCount) return true;
    error = "the map has " + std::to_string(long(width) * height) + " cells: a map holds at most " +
            std::to_string(maxCellCount);
    return false;
}

namespace {

// The players the map records, and a note when Tiled has resized it since
// it was exported.
bool ReadMapProperties(const TiledMap& tiled, GridSize grid, TiledCells& out, std::string& error) {
    const TiledProperty* players = FindProperty(tiled.properties, "players");
    if (players != nullptr) {
        long value;
        const auto result = std::from_chars(players->value.data(), players->value.data() + players->value.size(), value);
        if (result.ec != std::errc() || result.ptr != players->value.data() + players->value.size() || value < 0 ||
            value > 255) {
            error = "its players property is " + ShownText(players->value) + ", not a number from 0 to 255";
            return false;
        }
        out.map.playerCount = uint8_t(value);
        out.playersRecorded = true;
    }
    const TiledProperty* size = FindProperty(tiled.properties, "size");
    const std::string actual = std::to_string(grid.width) + "x" + std::to_string(grid.height);
    if (size != nullptr && size->value != actual)
        out.notes.push_back("the map was exported as " + ShownText(size->value) + " and is now " + actual +
                            " (Resize Map or Offset Map in Tiled)");
    return true;
}

}  // namespace

bool ReadTiledCells(const TiledMap& tiled, TiledCells& out, std::string& error) {
    out = TiledCells();
    if (!CheckMapSettings(tiled, error)) return false;
    const GridSize grid{uint16_t(2 * tiled.width), uint16_t(tiled.height)};
    out.grid = grid;
    const size_t count = size_t(grid.width) * (grid.height / 2);

    if (!ReadMapProperties(tiled, grid, out, error)) return false;

    const TiledLayer* layers[sizeof allRoles / sizeof allRoles[0]];
    if (!FindLayers(tiled, layers, out.notes, error)) return false;
    const TiledLayer* terrain = layers[1];
    const TiledLayer* owners = layers[2];
    const TiledLayer* sites = layers[3];
    const TiledLayer* exported = layers[6];
    for (const size_t needed : {size_t(1), size_t(2), size_t(3)}) {
        if (layers[needed] == nullptr) {
            const std::string role = allRoles[needed].role;
            error = "no layer holds the " + role + " (a tile layer with the property role = " + role + ")";
            return false;
        }
    }

    out.map.cells.assign(count, Cell());
    out.missing.assign(count, 1);
    if (!CheckTilesDiffer(tiled, error)) return false;
    LayerReader reader{grid, IndexTiles(tiled), {}, {}};
    bool ok = reader.Read(*terrain, heightProperty, &TileMeaning::hasHeight, out.notes, [&](size_t cell, const TileMeaning& m) {
        out.map.cells[cell].height = m.height;
        out.missing[cell] = 0;
    });
    ok = ok && reader.Read(*owners, "owner", &TileMeaning::hasOwner, out.notes,
                           [&](size_t cell, const TileMeaning& m) { out.map.cells[cell].owner = m.owner; });
    ok = ok && reader.Read(*sites, "site", &TileMeaning::hasSite, out.notes,
                           [&](size_t cell, const TileMeaning& m) { out.map.cells[cell].landingSite = m.site; });
    if (ok && exported != nullptr) {
        out.hasExportedHeights = true;
        out.exportedHeights.assign(count, 0);
        out.exportedMissing.assign(count, 1);
        ok = reader.Read(*exported, heightProperty, &TileMeaning::hasHeight, out.notes, [&](size_t cell, const TileMeaning& m) {
            out.exportedHeights[cell] = m.height;
            out.exportedMissing[cell] = 0;
        });
    }
    if (!ok) {
        error = reader.error;
        return false;
    }
    for (const Cell& cell : out.map.cells) {
        if (cell.landingSite) ++out.map.landingSiteCount;
    }
    return true;
}
