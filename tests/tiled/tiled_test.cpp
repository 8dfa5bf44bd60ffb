// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

#include "map/map_file.h"
#include "tests/map_fixture.h"
#include "tests/tiled/tile_encoding.h"
#include "tiled/text_cursor.h"
#include "tiled/tiled_map.h"
#include "tiled/tiled_mapping.h"

namespace {

// The number of owner colours passed to every export; the owners tileset then has 32 tiles laid
// out in rows of 9, which is 36 slots.
constexpr int colourCount = 32;

using Files = std::map<std::string, std::string>;

// Reads `text` as the command does, external tilesets served from `files`.
bool ReadText(const std::string& text, TiledFormat format, TiledCells& cells, std::string& error,
              const Files& files = {}) {
    // Looks the source up exactly as the map writes it. A miss gives "no such file", which the
    // read reports after "tileset <source>: ".
    const TilesetFileReader reader = [&](const std::string& source, std::string& out, std::string& why) {
        const auto found = files.find(source);
        if (found == files.end()) {
            why = "no such file";
            return false;
        }
        out = found->second;
        return true;
    };
    TiledMap tiled;
    // ReadTiledCells runs only once ReadTiledMap has parsed the text and checked it with
    // TiledMapFitsAMap.
    return ReadTiledMap(text, format, reader, TiledMapFitsAMap, tiled, error) && ReadTiledCells(tiled, cells, error);
}

// The map's text form, used for whole-map comparisons; CellsText below does the same for cells
// read back.
std::string MapText(const SizedMap& map) {
    std::string text;
    FormatMapText(map.map, map.grid, text);
    return text;
}

std::string CellsText(const TiledCells& cells) {
    std::string text;
    FormatMapText(cells.map, cells.grid, text);
    return text;
}

// Random values of every kind a loaded map may hold, the odd ones included.
SizedMap OddMap(int width, int height, uint32_t seed) {
    // Players run from 0 to 255. The lambda draws per cell in the order MakeMap calls it, so a
    // seed fixes the whole map.
    std::mt19937 random(seed);
    const int players = int(random() % 256);
    return MakeMap(width, height, players, [&](int, int) {
        // One cell in 20 takes any int16 height (pick 0) and another in 20 any int16 owner (pick
        // 1). The rest keep heights -3 to 5 and owners 0 to 32, and one cell in 9 has a site.
        const int pick = int(random() % 20);
        const int16_t h = pick == 0 ? int16_t(int(random() % 65536) - 32768) : int16_t(int(random() % 9) - 3);
        const int16_t o = pick == 1 ? int16_t(int(random() % 65536) - 32768) : int16_t(random() % 33);
        return Cell(h, o, random() % 9 == 0);
    });
}

// Takes the last tileset in list order whose firstGid is at most gid; with ascending first ids,
// that is the set holding it. It then finds the tile by local id gid - firstGid: with first ids 1
// and 37, gid 40 is tile 3 of the second set. With no match it returns a shared empty tile.
const TiledTile& TileOf(const TiledMap& tiled, uint32_t gid) {
    const TiledTileset* set = nullptr;
    for (const TiledTileset& t : tiled.tilesets) {
        if (t.firstGid <= gid) set = &t;
    }
    static const TiledTile none;
    if (set == nullptr) return none;
    for (const TiledTile& tile : set->tiles) {
        if (tile.id == gid - set->firstGid) return tile;
    }
    return none;
}

// Returns "" when the tile or the property is absent.
std::string PropertyOf(const TiledMap& tiled, uint32_t gid, const char* name) {
    const TiledProperty* p = FindProperty(TileOf(tiled, gid).properties, name);
    return p == nullptr ? "" : p->value;
}

const TiledLayer& LayerNamed(const TiledMap& tiled, const std::string& name) {
    for (const TiledLayer& layer : tiled.layers) {
        if (layer.name == name) return layer;
    }
    // Records a failure and returns the first layer so the test can go on checking.
    ADD_FAILURE() << "no layer " << name;
    return tiled.layers.front();
}

// Cell (x, y) is tile (x div 2, y); the owners hold each cell's own number.
TEST(TiledMapping, CellXYIsTileXDiv2YWithTheSeamAndOddRows) {
    // Owner 1 + x + 8 * (y / 2) equals each cell's index plus one on this grid, which the checks
    // below compare against CellIndexAt.
    const SizedMap map = MakeMap(8, 6, 24, [](int x, int y) { return Cell(int16_t(x % 9 - 3), int16_t(1 + x + 8 * (y / 2)), false); });
    const TiledExport out = MakeTiledExport(map.grid, map.map, colourCount, "dir/m");
    const TiledMap& tiled = out.map;
    // A grid 8 cells wide is 4 tiles, each tile holding one cell of its row; the rows stay 6.
    EXPECT_EQ(tiled.width, 4);
    EXPECT_EQ(tiled.height, 6);
    EXPECT_EQ(tiled.orientation, "staggered");
    EXPECT_EQ(tiled.staggerAxis, "y");
    EXPECT_EQ(tiled.staggerIndex, "odd");
    const TiledLayer& owners = LayerNamed(tiled, "owners");
    // (x, y) -> the tile index row * 4 + column.
    const struct {
        int x, y, tile;
    } spots[] = {{0, 0, 0}, {6, 0, 3}, {1, 1, 4}, {7, 1, 7}, {7, 5, 23}, {0, 4, 16}};
    // In {1, 1, 4}, row 1 is odd, so x = 1 is column 0 and tile 1 * 4 + 0. In {7, 5, 23}, x = 7 is
    // column 3 of row 5.
    for (const auto& s : spots) {
        const size_t cell = CellIndexAt(map.grid, s.x, s.y);
        EXPECT_EQ(PropertyOf(tiled, owners.gids[size_t(s.tile)], "owner"), std::to_string(cell + 1)) << s.x << "," << s.y;
    }
    for (size_t tile = 0; tile < owners.gids.size(); ++tile) {
        const int c = int(tile % 4), r = int(tile / 4);
        // The inverse mapping: column c of row r is cell 2c + r % 2.
        const size_t cell = CellIndexAt(map.grid, 2 * c + r % 2, r);
        EXPECT_EQ(PropertyOf(tiled, owners.gids[tile], "owner"), std::to_string(cell + 1)) << tile;
        EXPECT_EQ(PropertyOf(tiled, LayerNamed(tiled, "terrain").gids[tile], "terrain-height"),
                  std::to_string(map.map.cells[cell].height));
    }
    // The border row: odd columns at y = -1, the shifted row 1 moved two rows up.
    const TiledLayer& border = LayerNamed(tiled, "border");
    // The border layer sits 32 pixels higher, one tile's height, and only tile row 1 carries the
    // "border" decoration.
    EXPECT_EQ(border.offsetY, -32);
    EXPECT_TRUE(border.locked);
    for (size_t tile = 0; tile < border.gids.size(); ++tile) {
        EXPECT_EQ(PropertyOf(tiled, border.gids[tile], "decoration"), tile / 4 == 1 ? "border" : "") << tile;
    }
    for (const char* hidden : {"grid", "border grid", "exported heights"}) {
        EXPECT_FALSE(LayerNamed(tiled, hidden).visible) << hidden;
        EXPECT_TRUE(LayerNamed(tiled, hidden).locked) << hidden;
    }
    // The hidden heights layer starts as a copy of the terrain layer's gids.
    EXPECT_EQ(LayerNamed(tiled, "exported heights").gids, LayerNamed(tiled, "terrain").gids);
    ASSERT_EQ(out.pictures.size(), tiled.tilesets.size());
    // Each tileset counts the tiles its picture holds, blank slots too, and the next one's ids start after them.
    for (size_t s = 0; s < tiled.tilesets.size(); ++s) {
        const TiledTileset& set = tiled.tilesets[s];
        // Tiles are 64 x 32 pixels, so tileCount covers the full picture grid, blank slots
        // included, and the picture may list fewer tiles.
        EXPECT_EQ(set.tileCount, set.columns * (set.imageHeight / 32)) << set.name;
        EXPECT_EQ(set.imageWidth, set.columns * 64) << set.name;
        EXPECT_GE(size_t(set.tileCount), out.pictures[s].tiles.size()) << set.name;
        if (s + 1 < tiled.tilesets.size()) {
            // First ids follow each other with no gap.
            EXPECT_EQ(tiled.tilesets[s + 1].firstGid, set.firstGid + uint32_t(set.tileCount));
        }
    }
    EXPECT_EQ(tiled.tilesets[1].tileCount, 36);  // an owner per colour, 32, in rows of 9
    // No property shares its name with an attribute of the element that carries it.
    for (const char* taken : {"id", "name", "class", "type", "width", "height", "version", "x", "y", "probability"}) {
        EXPECT_EQ(FindProperty(tiled.properties, taken), nullptr) << taken;
        for (const TiledTileset& set : tiled.tilesets)
            for (const TiledTile& tile : set.tiles) EXPECT_EQ(FindProperty(tile.properties, taken), nullptr) << taken;
    }
    // The picture path keeps the prefix "dir/m", while the tileset names only the file, found
    // beside the map; magenta ff00ff is transparent.
    EXPECT_EQ(out.pictures[0].fileName, "dir/m-terrain.png");
    EXPECT_EQ(tiled.tilesets[0].image, "m-terrain.png");
    EXPECT_EQ(tiled.tilesets[0].transparent, "ff00ff");
}

// Heights beyond -3 to 5 draw at the nearer end. Owners 1 to 32 keep their colour, 256 draws a
// blank tile with a colour-0 landing site, and other owners outside 1 to 32 draw colour 32. Owner
// 0 gets no tile.
TEST(TiledMapping, OutOfRangeValuesGetTilesOfTheirOwnDrawnAsTheEditorDraws) {
    const struct {
        int16_t height, owner;
        bool site;
        TileLook terrain, owned, landing;
    } cases[] = {
        {7, 5, true, {TileLookKind::Ground, 5, 0}, {TileLookKind::Territory, 0, 5}, {TileLookKind::LandingSite, 0, 5}},
        {-100, 300, true, {TileLookKind::Ground, -3, 0}, {TileLookKind::Territory, 0, 32}, {TileLookKind::LandingSite, 0, 32}},
        {0, 256, true, {TileLookKind::Ground, 0, 0}, {TileLookKind::Blank, 0, 0}, {TileLookKind::LandingSite, 0, 0}},
        {1, -1, false, {TileLookKind::Ground, 1, 0}, {TileLookKind::Territory, 0, 32}, {}},
        {2, 33, true, {TileLookKind::Ground, 2, 0}, {TileLookKind::Territory, 0, 32}, {TileLookKind::LandingSite, 0, 32}},
        {3, 0, true, {TileLookKind::Ground, 3, 0}, {}, {TileLookKind::LandingSite, 0, 0}},
    };
    const int count = int(sizeof cases / sizeof cases[0]);
    // Cells x = 2i and 2i + 1 of each row take case i, so tile i of row 0 holds it.
    const SizedMap map = MakeMap(2 * count, 2, 2, [&](int x, int) {
        return Cell(cases[x / 2].height, cases[x / 2].owner, cases[x / 2].site);
    });
    const TiledExport out = MakeTiledExport(map.grid, map.map, colourCount, "m");
    // Walks the tilesets from last to first for the first with firstGid <= gid, then returns that
    // picture's look at the local id.
    auto lookOf = [&](uint32_t gid) {
        for (size_t s = out.map.tilesets.size(); s-- > 0;) {
            if (out.map.tilesets[s].firstGid <= gid) return out.pictures[s].tiles[gid - out.map.tilesets[s].firstGid];
        }
        return TileLook{};
    };
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("height " + std::to_string(cases[i].height) + ", owner " + std::to_string(cases[i].owner));
        const size_t tile = size_t(i);  // even column 2i of row 0
        const uint32_t terrain = LayerNamed(out.map, "terrain").gids[tile];
        EXPECT_EQ(PropertyOf(out.map, terrain, "terrain-height"), std::to_string(cases[i].height));
        EXPECT_EQ(lookOf(terrain).kind, cases[i].terrain.kind);
        EXPECT_EQ(lookOf(terrain).level, cases[i].terrain.level);
        const uint32_t owner = LayerNamed(out.map, "owners").gids[tile];
        // Owner 0 gets no tile, that is gid 0.
        EXPECT_EQ(owner == 0, cases[i].owner == 0);
        if (owner != 0) {
            EXPECT_EQ(PropertyOf(out.map, owner, "owner"), std::to_string(cases[i].owner));
            EXPECT_EQ(lookOf(owner).kind, cases[i].owned.kind);
            EXPECT_EQ(lookOf(owner).colour, cases[i].owned.colour);
        }
        const uint32_t site = LayerNamed(out.map, "sites").gids[tile];
        EXPECT_EQ(site != 0, cases[i].site);
        if (site != 0) {
            EXPECT_EQ(PropertyOf(out.map, site, "site"), "true");
            EXPECT_EQ(lookOf(site).colour, cases[i].landing.colour);
        }
    }
}

TEST(TiledRoundTrip, EveryMapComesBackByteForByteThroughTmxAndTmj) {
    // Widths 2 and 256 and heights 2 and 510, with rows always even; 256 x 510 has 128 x 510 =
    // 65280 cells, under the 65535 a map holds.
    const std::pair<int, int> sizes[] = {{2, 2}, {8, 6}, {2, 510}, {256, 2}, {256, 510}};
    uint32_t seed = 1;
    for (const auto& size : sizes) {
        const SizedMap map = OddMap(size.first, size.second, seed++);
        const TiledExport out = MakeTiledExport(map.grid, map.map, colourCount, "m");
        for (const TiledFormat format : {TiledFormat::Tmx, TiledFormat::Tmj}) {
            SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second) +
                         (format == TiledFormat::Tmx ? " TMX" : " TMJ"));
            TiledCells cells;
            std::string error;
            // Each size goes out and back in both formats. It must give the same map text, no
            // notes, and a hidden layer holding every height.
            ASSERT_TRUE(ReadText(FormatTiledMap(out.map, format), format, cells, error)) << error;
            EXPECT_EQ(CellsText(cells), MapText(map));
            EXPECT_TRUE(cells.notes.empty());
            ASSERT_TRUE(cells.hasExportedHeights);
            for (size_t i = 0; i < map.map.cells.size(); ++i) ASSERT_EQ(cells.exportedHeights[i], map.map.cells[i].height);
        }
    }
}

// ---- Tile data as Tiled may store it ----

// The TMX text with every layer's CSV data replaced by `encode(layer)`,
// which returns the whole <data> element.
template <class Encode>
std::string ReencodedTmx(const TiledMap& tiled, Encode encode) {
    // Finds the layers' data in the TMX in tiled.layers order, each expected as CSV; `at` moves
    // past the replacement so the next search starts after it.
    std::string text = FormatTiledMap(tiled, TiledFormat::Tmx);
    size_t at = 0;
    for (const TiledLayer& layer : tiled.layers) {
        const size_t start = text.find("<data encoding=\"csv\">", at);
        const size_t end = text.find("</data>", start) + 7;
        const std::string replacement = encode(layer);
        text.replace(start, end - start, replacement);
        at = start + replacement.size();
    }
    return text;
}

TEST(TiledReader, EveryTileDataEncodingReadsTheSame) {
    const SizedMap map = OddMap(16, 10, 77);
    const TiledMap tiled = MakeTiledExport(map.grid, map.map, colourCount, "m").map;
    // Plain base64 is wrapped in a newline and spaces as in an indented file. The zlib and gzip
    // cases differ only in windowBits, 15 and 31.
    const struct {
        const char* name;
        std::function<std::string(const TiledLayer&)> encode;
    } encodings[] = {
        {"base64", [](const TiledLayer& l) { return "<data encoding=\"base64\">\n   " + Base64(GidBytes(l.gids)) + "\n  </data>"; }},
        {"zlib", [](const TiledLayer& l) {
             return "<data encoding=\"base64\" compression=\"zlib\">" + Base64(Deflate(GidBytes(l.gids), 15)) + "</data>";
         }},
        {"gzip", [](const TiledLayer& l) {
             return "<data encoding=\"base64\" compression=\"gzip\">" + Base64(Deflate(GidBytes(l.gids), 31)) + "</data>";
         }},
        {"tile elements", [](const TiledLayer& l) {
             std::string data = "<data>";
             // Gid 0 is written as a bare <tile/>.
             for (const uint32_t g : l.gids) data += g == 0 ? "<tile/>" : "<tile gid=\"" + std::to_string(g) + "\"/>";
             return data + "</data>";
         }},
    };
    for (const auto& e : encodings) {
        TiledCells cells;
        std::string error;
        ASSERT_TRUE(ReadText(ReencodedTmx(tiled, e.encode), TiledFormat::Tmx, cells, error)) << e.name << ": " << error;
        EXPECT_EQ(CellsText(cells), MapText(map)) << e.name;
    }
    // JSON layers in base64 with zlib, as Tiled writes them when asked.
    std::string json = FormatTiledMap(tiled, TiledFormat::Tmj);
    // Each pass replaces the first "data": [ list still left. The replacement no longer matches,
    // so the next pass reaches the next layer in the JSON's order. find(']') ends the list because
    // gid lists hold only numbers.
    for (const TiledLayer& layer : tiled.layers) {
        const size_t start = json.find("\"data\": [");
        const size_t end = json.find(']', start) + 1;
        json.replace(start, end - start, "\"encoding\": \"base64\", \"compression\": \"zlib\", \"data\": \"" +
                                             Base64(Deflate(GidBytes(layer.gids), 15)) + "\"");
    }
    TiledCells cells;
    std::string error;
    ASSERT_TRUE(ReadText(json, TiledFormat::Tmj, cells, error)) << error;
    EXPECT_EQ(CellsText(cells), MapText(map));
}

// Tilesets moved to external files and put in another order, with other
// first ids: the tiles' properties still say what each cell holds.
TEST(TiledReader, TilesetsReorderedOrMovedToFilesReadTheSame) {
    const SizedMap map = OddMap(12, 8, 5);
    TiledMap tiled = MakeTiledExport(map.grid, map.map, colourCount, "m").map;
    // Reverse the tilesets and give them new first ids, 100 apart.
    std::vector<TiledTileset> reordered(tiled.tilesets.rbegin(), tiled.tilesets.rend());
    // newGid maps every old gid of a set to its new first id plus the same local id.
    std::map<uint32_t, uint32_t> newGid;
    for (size_t s = 0; s < reordered.size(); ++s) {
        // First ids are 1, 101, 201 and so on; the ranges stay apart while each set has at most
        // 100 tiles.
        const uint32_t first = 1 + 100 * uint32_t(s);
        for (int id = 0; id < reordered[s].tileCount; ++id) newGid[reordered[s].firstGid + uint32_t(id)] = first + uint32_t(id);
        reordered[s].firstGid = first;
    }
    for (TiledLayer& layer : tiled.layers) {
        // Gid 0 means no tile and stays 0; at() throws for any gid outside every set.
        for (uint32_t& g : layer.gids) g = g == 0 ? 0 : newGid.at(g);
    }
    tiled.tilesets = reordered;
    std::string text = FormatTiledMap(tiled, TiledFormat::Tmx);
    // The terrain tileset, now last, into a TSX file of its own.
    const size_t start = text.find("<tileset firstgid=\"301\" name=\"terrain\"");
    ASSERT_NE(start, std::string::npos);
    const size_t end = text.find("</tileset>", start) + 10;
    std::string tsx = text.substr(start, end - start);
    // The TSX gets an XML declaration and loses firstgid, which stays on the reference.
    tsx.replace(0, std::string("<tileset firstgid=\"301\"").size(), "<?xml version=\"1.0\"?>\n<tileset");
    text.replace(start, end - start, "<tileset firstgid=\"301\" source=\"tiles/terrain.tsx\"/>");
    TiledCells cells;
    std::string error;
    // Reads with the TSX served; the second read, with no files, fails, and the error names the
    // source.
    ASSERT_TRUE(ReadText(text, TiledFormat::Tmx, cells, error, {{"tiles/terrain.tsx", tsx}})) << error;
    EXPECT_EQ(CellsText(cells), MapText(map));
    EXPECT_FALSE(ReadText(text, TiledFormat::Tmx, cells, error));
    EXPECT_EQ(error, "tileset tiles/terrain.tsx: no such file");
}

TEST(TiledReader, FlippedTilesAndExtraLayersAreReadPastWithANote) {
    const SizedMap map = OddMap(8, 4, 9);
    TiledMap tiled = MakeTiledExport(map.grid, map.map, colourCount, "m").map;
    for (TiledLayer& layer : tiled.layers) {
        // 0x80000000 and 0x40000000 are Tiled's horizontal and vertical flip flags in the top bits
        // of a gid; an owner tile is flipped only where there is one.
        if (layer.name == "terrain") layer.gids[3] |= 0x80000000u;  // flipped horizontally
        if (layer.name == "owners" && layer.gids[5] != 0) layer.gids[5] |= 0x40000000u;
    }
    TiledLayer extra;
    extra.name = "my sketch";
    // An extra layer with gid 1 in every tile.
    extra.gids.assign(tiled.layers[0].gids.size(), 1);
    tiled.layers.push_back(extra);
    for (const TiledFormat format : {TiledFormat::Tmx, TiledFormat::Tmj}) {
        TiledCells cells;
        std::string error;
        ASSERT_TRUE(ReadText(FormatTiledMap(tiled, format), format, cells, error)) << error;
        EXPECT_EQ(CellsText(cells), MapText(map));
        // The unknown layer's note comes first, then terrain's flipped tile; any further notes are
        // not checked.
        ASSERT_GE(cells.notes.size(), 2u);
        EXPECT_EQ(cells.notes[0], "layer my sketch is not one of the export's; ignored");
        EXPECT_EQ(cells.notes[1], "layer terrain: 1 flipped tile read as not flipped");
    }
}

TEST(TiledReader, MapsThatCannotBeReadBackAreRefusedInOneLine) {
    const SizedMap map = MakeMap(8, 4, 2, [](int x, int) { return Cell(int16_t(x % 3), int16_t(x % 2), x == 2); });
    const TiledMap exported = MakeTiledExport(map.grid, map.map, colourCount, "m").map;
    const struct {
        const char* name;
        std::function<void(TiledMap&)> change;
        const char* error;
    } cases[] = {
        {"stagger index", [](TiledMap& t) { t.staggerIndex = "even"; },
         "the map is staggered with stagger axis y and stagger index even: mapeditor-tool reads staggered maps with stagger "
         "axis y and stagger index odd, as it exports them"},
        {"stagger axis", [](TiledMap& t) { t.staggerAxis = "x"; }, "stagger axis x"},
        {"orientation", [](TiledMap& t) { t.orientation = "isometric"; }, "the map is isometric: mapeditor-tool reads"},
        {"odd height", [](TiledMap& t) {
             // The gids are resized, filled with 1, so the odd row count and not the layer sizes
             // is what fails.
             t.height = 5;
             for (TiledLayer& l : t.layers) l.gids.resize(size_t(t.width) * 5, 1);
         },
         "the map is 4 x 5 tiles: a map needs an even, non-zero number of rows"},
        {"too many cells", [](TiledMap& t) {
             // 256 x 256 tiles hold one cell each, 65536 in all, one above the limit.
             t.width = 256;
             t.height = 256;
             for (TiledLayer& l : t.layers) l.gids.assign(256 * 256, 1);
         },
         "the map has 65536 cells: a map holds at most 65535"},
        {"foreign tile", [](TiledMap& t) {
             // A copy of the last tileset with no tiles, at firstgid 500, so gid 500 is its tile
             // 0, which has no terrain-height property.
             TiledTileset extra = t.tilesets.back();
             extra.name = "mine";
             extra.firstGid = 500;
             extra.tiles.clear();
             t.tilesets.push_back(extra);
             // The messages show layers[1] is terrain and layers[2] owners; tile 2 of row 0 is
             // cell 4,0.
             t.layers[1].gids[2] = 500;
         },
         "layer terrain, cell 4,0 (cell 4): tile 0 of tileset mine has no terrain-height property, so it is not one of the "
         "export's terrain-height tiles"},
        {"owner tile as terrain", [](TiledMap& t) { t.layers[1].gids[0] = t.tilesets[1].firstGid; },
         "layer terrain, cell 0,0 (cell 0): tile 0 of tileset owners has no terrain-height property"},
        {"no tileset", [](TiledMap& t) { t.layers[2].gids[1] = 9999; },
         "layer owners, cell 2,0 (cell 2): tile 9999 belongs to no tileset"},
        {"no owners layer", [](TiledMap& t) { t.layers.erase(t.layers.begin() + 2); },
         "no layer holds the owners (a tile layer with the property role = owners)"},
        {"two terrain layers", [](TiledMap& t) {
             t.layers.push_back(t.layers[1]);
             t.layers.back().name = "terrain copy";
         },
         "layers terrain and terrain copy both hold the terrain: remove one"},
        {"another format", [](TiledMap& t) { t.properties[0].value = "other"; },
         "its format property says other, not mapeditor-map"},
        {"a later version", [](TiledMap& t) { t.properties[1].value = "2"; },
         "it is of format version 2; this mapeditor-tool reads version 1"},
        {"infinite", [](TiledMap& t) { t.infinite = true; }, "it is an infinite map; mapeditor-tool reads fixed-size maps"},
    };
    for (const auto& c : cases) {
        // Each change is made on a fresh copy and written in both formats, and both readers must
        // refuse it with the expected words on one line.
        TiledMap tiled = exported;
        c.change(tiled);
        for (const TiledFormat format : {TiledFormat::Tmx, TiledFormat::Tmj}) {
            TiledCells cells;
            std::string error;
            EXPECT_FALSE(ReadText(FormatTiledMap(tiled, format), format, cells, error)) << c.name;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
        }
    }
}

TEST(TiledReader, MalformedTextIsRefusedInOneLine) {
    const SizedMap map = MakeMap(4, 2, 2, [](int, int) { return Cell(); });
    const TiledMap tiled = MakeTiledExport(map.grid, map.map, colourCount, "m").map;
    const std::string tmx = FormatTiledMap(tiled, TiledFormat::Tmx);
    const std::string tmj = FormatTiledMap(tiled, TiledFormat::Tmj);
    // When `from` is absent, the text becomes "not found: ..." rather than the unchanged file,
    // which would read.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        return at == std::string::npos ? std::string("not found: ") + from : text.replace(at, from.size(), to);
    };
    const struct {
        std::string text;
        TiledFormat format;
        const char* error;
    } cases[] = {
        {tmx.substr(0, tmx.size() / 2), TiledFormat::Tmx, "the file ends inside"},
        {replaced(tmx, "</tileset>", "</tilesets>"), TiledFormat::Tmx, "</tilesets> closes <tileset>"},
        {replaced(tmx, "name=\"format\"", "name=\"format\" name=\"x\""), TiledFormat::Tmx, "attribute name given twice"},
        {replaced(tmx, "value=\"mapeditor-map\"", "value=\"&bogus;\""), TiledFormat::Tmx, "unknown entity &bogus;"},
        {replaced(tmx, "</data>", ",x</data>"), TiledFormat::Tmx,
         "layer border: the CSV tile data holds something other than tile numbers"},
        {replaced(tmx, "<data encoding=\"csv\">", "<data encoding=\"base64\" compression=\"zstd\">"), TiledFormat::Tmx,
         "layer border: its tiles are compressed with zstd, which mapeditor-tool cannot read"},
        {"<!DOCTYPE map><map/>", TiledFormat::Tmx, "a DOCTYPE is not read"},
        {"<tileset/>", TiledFormat::Tmx, "not a TMX map"},
        {tmj.substr(0, tmj.size() - 4), TiledFormat::Tmj, "the file ends inside"},
        {replaced(tmj, "\"width\": 2,", "\"width\": 2.5,"), TiledFormat::Tmj, "\"width\" is not a whole number"},
        {replaced(tmj, "\"data\": [", "\"data\": [\"a\", "), TiledFormat::Tmj, "layer border: its tile data is not a list"},
        {std::string(100, '[') + std::string(100, ']'), TiledFormat::Tmj, "values nested too deep"},
        {std::string(100, ' ') + "<map>" + std::string(2000, '<'), TiledFormat::Tmx, ""},
        {"{\"a\\nb\" 1}", TiledFormat::Tmj, "a : is missing after \"a\\nb\""},
        {"<map a=\"1\" b=\"2\" a=\"3\"/>", TiledFormat::Tmx, "attribute a given twice"},
    };
    // The first </data> in the TMX belongs to the border layer, so the CSV and compression cases
    // name it. "width": 2 is the 4-cell map's 2 tiles. The 2000-'<' case expects "", which every
    // error contains, so it checks only a one-line, non-empty refusal.
    for (const auto& c : cases) {
        TiledCells cells;
        std::string error;
        EXPECT_FALSE(ReadText(c.text, c.format, cells, error)) << c.text.substr(0, 80);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // Every refusal must say something.
        EXPECT_FALSE(error.empty());
    }
}

// What a file says reaches the terminal as text, never as commands.
TEST(TiledMessages, FileTextIsShownEscapedAndShortened) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"terrain", "terrain"},
        {"a\nb\tc\r", "a\\nb\\tc\\r"},
        {"\x1b]0;title\x07", "\\e]0;title\\x07"},
        {"\xC2\x9B" "31m", "\\x9b31m"},              // the C1 CSI
        {"h\xC3\xB6he \x7F", "h\xC3\xB6he \\x7f"},     // UTF-8 kept, DEL escaped
        {"a\\b", "a\\\\b"},
        {std::string(100, 'v'), std::string(60, 'v') + "... (100 bytes)"},
        {std::string(59, 'v') + "\xC3\xB6", std::string(59, 'v') + "... (61 bytes)"},  // not cut inside a character
    };
    // ShownText escapes control bytes, the UTF-8 C1 CSI, DEL and backslash, and keeps other UTF-8.
    // It cuts text past 60 bytes and adds the byte length, backing off so a character is never
    // split: 59 'v' plus a two-byte ö stops after the 59.
    for (const auto& c : cases) EXPECT_EQ(ShownText(c.text), c.shown);
}

}  // namespace
