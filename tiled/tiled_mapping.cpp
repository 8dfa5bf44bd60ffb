// SPDX-License-Identifier: MIT
#include "tiled/tiled_mapping.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "analysis/relevel.h"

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

void FinishTileset(TilesetBuilder& b, const std::string& directoryless, uint32_t& nextGid, TiledExport& out) {
    const int count = int(b.picture.tiles.size());
    b.picture.columns = std::min(count, pictureColumns);
    b.tileset.firstGid = nextGid;
    b.tileset.tileCount = count;
    b.tileset.columns = b.picture.columns;
    b.tileset.image = directoryless;
    b.tileset.imageWidth = b.picture.columns * tilePixelWidth;
    b.tileset.imageHeight = (count + b.picture.columns - 1) / b.picture.columns * tilePixelHeight;
    nextGid += uint32_t(count);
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
                                              {IntProperty("height", height)});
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
                        IntProperty("version", tiledFormatVersion), IntProperty("players", map.playerCount),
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

TileMeaning MeaningOf(const TiledMap& tiled, uint32_t gid) {
    TileMeaning meaning;
    const TiledTileset* set = nullptr;
    for (const TiledTileset& t : tiled.tilesets) {
        if (t.firstGid <= gid && (set == nullptr || t.firstGid > set->firstGid)) set = &t;
    }
    if (set == nullptr) return meaning;
    const uint32_t id = gid - set->firstGid;
    if (set->tileCount > 0 && id >= uint32_t(set->tileCount)) return meaning;
    meaning.known = true;
    meaning.where = "tile " + std::to_string(id) + " of tileset " + Shown(set->name.empty() ? set->source : set->name);
    for (const TiledTile& tile : set->tiles) {
        if (tile.id != id) continue;
        for (const TiledProperty& p : tile.properties) {
            if (p.name == "height") meaning.hasHeight = ParseInt16(p.value, meaning.height);
            if (p.name == "owner") meaning.hasOwner = ParseInt16(p.value, meaning.owner);
            if (p.name == "site") meaning.hasSite = ParseBool(p.value, meaning.site);
        }
    }
    return meaning;
}

struct LayerReader {
    const TiledMap& tiled;
    GridSize grid;
    std::map<uint32_t, TileMeaning> meanings;
    std::string error;

    const TileMeaning& Meaning(uint32_t gid) {
        auto found = meanings.find(gid);
        if (found == meanings.end()) found = meanings.emplace(gid, MeaningOf(tiled, gid)).first;
        return found->second;
    }

    // Calls take(cell, meaning) for every cell with a tile; false with a reason
    // for a tile that is not ours or lacks `property`.
    template <class Take>
    bool Read(const TiledLayer& layer, const char* property, bool TileMeaning::*has, std::vector<std::string>& notes,
              Take take) {
        long flipped = 0;
        const size_t count = size_t(grid.width) * (grid.height / 2);
        for (size_t cell = 0; cell < count; ++cell) {
            uint32_t gid = layer.gids[TileOfCell(grid, cell)];
            if ((gid & tiledFlipBits) != 0) ++flipped;
            gid &= ~tiledFlipBits;
            if (gid == 0) continue;
            const TileMeaning& meaning = Meaning(gid);
            if (!meaning.known || !(meaning.*has)) {
                error = "layer " + Shown(layer.name) + ", cell " + CellName(grid, cell) + ": " +
                        (meaning.known ? meaning.where + " has no " + property + " property"
                                       : "tile " + std::to_string(gid) + " belongs to no tileset") +
                        ", so it is not one of the export's " + property + " tiles";
                return false;
            }
            take(cell, meaning);
        }
        if (flipped > 0)
            notes.push_back("layer " + Shown(layer.name) + ": " + std::to_string(flipped) +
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
            notes.push_back("layer " + Shown(layer.name) + " is not one of the export's; ignored");
            continue;
        }
        if (found[match] != nullptr) {
            error = "layers " + Shown(found[match]->name) + " and " + Shown(layer.name) + " both hold the " +
                    allRoles[match].role + ": remove one";
            return false;
        }
        found[match] = &layer;
    }
    return true;
}

// "<setting> <value>", or "no <setting>" for a file that gives none, so that
// a message never holds an empty word.
std::string Setting(const char* setting, const std::string& value) {
    return value.empty() ? std::string("no ") + setting : setting + (" " + value);
}

bool CheckMapSettings(const TiledMap& tiled, std::string& error) {
    if (tiled.orientation != "staggered" || tiled.staggerAxis != "y" || tiled.staggerIndex != "odd") {
        error = (tiled.orientation.empty() ? std::string("the map has no orientation")
                                           : "the map is " + tiled.orientation) +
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
        error = "its format property says " + Shown(format->value) + ", not " + tiledFormatName;
        return false;
    }
    const TiledProperty* version = FindProperty(tiled.properties, "version");
    long number = 0;
    if (version != nullptr) {
        const auto result = std::from_chars(version->value.data(), version->value.data() + version->value.size(), number);
        if (result.ec != std::errc() || number > tiledFormatVersion) {
            error = "it is of format version " + Shown(version->value) + "; this mapeditor-tool reads version " +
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
            error = "its players property is " + players->value + ", not a number from 0 to 255";
            return false;
        }
        out.map.playerCount = uint8_t(value);
        out.playersRecorded = true;
    }
    const TiledProperty* size = FindProperty(tiled.properties, "size");
    const std::string actual = std::to_string(grid.width) + "x" + std::to_string(grid.height);
    if (size != nullptr && size->value != actual)
        out.notes.push_back("the map was exported as " + size->value + " and is now " + actual +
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
    LayerReader reader{tiled, grid, {}, {}};
    bool ok = reader.Read(*terrain, "height", &TileMeaning::hasHeight, out.notes, [&](size_t cell, const TileMeaning& m) {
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
        ok = reader.Read(*exported, "height", &TileMeaning::hasHeight, out.notes, [&](size_t cell, const TileMeaning& m) {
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
