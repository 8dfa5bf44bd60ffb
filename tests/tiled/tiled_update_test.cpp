// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "map/map_file.h"
#include "tests/map_fixture.h"
#include "tests/tiled/tile_encoding.h"
#include "tiled/tiled_map.h"
#include "tiled/tiled_mapping.h"
#include "tiled/tiled_update.h"

namespace {

// Every helper below passes this same value to MakeTiledExport, so the export an update compares
// against is made the same way as the one the edited text came from.
constexpr int updateColourCount = 32;

// Fills each cell from v = 7x + 13y + 5·seed: height v % 9 - 3, an owner v % players + 1 only
// where v is a multiple of 3, and the third argument true where v is a multiple of 11. For x = 1,
// y = 2, seed = 1: v = 38, height -1, no owner, false. Inputs here are never negative, so heights
// stay within -3..5 and owners within 1..players.
SizedMap Varied(int width, int height, int players, int seed) {
    return MakeMap(width, height, players, [&](int x, int y) {
        const int v = x * 7 + y * 13 + seed * 5;
        return Cell(int16_t(v % 9 - 3), int16_t(v % 3 == 0 ? v % players + 1 : 0), v % 11 == 0);
    });
}

// Formats a fresh export of `map`, TMX unless a format is given; the tests edit this text to build
// files that differ from the export in one place.
std::string ExportText(const SizedMap& map, TiledFormat format = TiledFormat::Tmx) {
    return FormatTiledMap(MakeTiledExport(map.grid, map.map, updateColourCount, "m").map, format);
}

// Rewrites `text` to hold `map`, with the export of `map` as what the file should now carry; the
// image list the update fills is thrown away, and only the text and the error are checked.
bool Update(const std::string& text, const SizedMap& map, std::string& out, std::string& error,
            TiledFormat format = TiledFormat::Tmx) {
    std::vector<std::string> images;
    return UpdateTiledText(text, format, MakeTiledExport(map.grid, map.map, updateColourCount, "m"), out, images, error);
}

// Changes only the first occurrence. When `from` is absent, ASSERT_NE fails the test and returns
// from Replace alone, leaving `text` unchanged while the caller goes on with it.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Gives `count` empty tiles for a CSV row whose first entry is already written: NoTiles(3) is
// ",0,0,0".
std::string NoTiles(size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += ",0";
    return out;
}

// Edits a map maker may make in Tiled: a property of their own on the map
// and on our terrain layer, that layer hidden, faded and tinted, our owners
// layer moved into a group, a layer, an object layer and a tileset of their own.
std::string EditedInTiled(const SizedMap& map) {
    const TiledExport exported = MakeTiledExport(map.grid, map.map, updateColourCount, "m");
    std::string text = FormatTiledMap(exported.map, TiledFormat::Tmx);
    const TiledTileset& last = exported.map.tilesets.back();
    // The map maker's tileset takes the first gid after the last exported one: a last tileset at
    // gid 20 with 5 tiles gives 25, so no gid is shared.
    const std::string firstGid = std::to_string(last.firstGid + uint32_t(last.tileCount));
    // Anchors on the map property whose value is the grid size, such as "12x8", and adds the
    // author property right after it.
    Replace(text, "value=\"" + std::to_string(map.grid.width) + "x" + std::to_string(map.grid.height) + "\"/>\n",
            "value=\"" + std::to_string(map.grid.width) + "x" + std::to_string(map.grid.height) +
                "\"/>\n  <property name=\"author\" value=\"me\"/>\n");
    // The terrain layer is made hidden, half opaque and tinted; an update must keep all three
    // attributes.
    Replace(text, "name=\"terrain\" width", "name=\"terrain\" visible=\"0\" opacity=\"0.5\" tintcolor=\"#ff0000\" width");
    // A note property of the map maker's own follows the terrain role property, inside the same
    // properties list.
    Replace(text, "<property name=\"role\" value=\"terrain\"/>\n",
            "<property name=\"role\" value=\"terrain\"/>\n   <property name=\"note\" value=\"keep\"/>\n");
    // Opens the group before the owners layer (id 3); the next replacement closes it after that
    // layer's end, which the layer with id 4 follows.
    Replace(text, " <layer id=\"3\" name=\"owners\"", " <group id=\"9\" name=\"plans\">\n <layer id=\"3\" name=\"owners\"");
    Replace(text, "</layer>\n <layer id=\"4\"", "</layer>\n </group>\n <layer id=\"4\"");
    // Puts the new tileset in front of the first layer, so it comes after every exported tileset.
    Replace(text, " <layer id=\"1\"",
            " <tileset firstgid=\"" + firstGid + "\" name=\"mine\" tilewidth=\"64\" tileheight=\"32\" tilecount=\"1\" "
            "columns=\"1\">\n  <image source=\"mine.png\" width=\"64\" height=\"32\"/>\n </tileset>\n <layer id=\"1\"");
    // Adds a notes layer half the grid's width, with `firstGid` as its one used tile: for 12 x 8
    // cells that is 6 x 8 = 48 entries, the gid and 47 zeros; then a hidden object layer, both
    // above every exported layer.
    Replace(text, "</map>\n",
            " <layer id=\"10\" name=\"notes\" width=\"" + std::to_string(map.grid.width / 2) + "\" height=\"" +
                std::to_string(map.grid.height) + "\">\n  <data encoding=\"csv\">" + firstGid + NoTiles(size_t(map.grid.width / 2 * map.grid.height - 1)) +
                "</data>\n"
                " </layer>\n <objectgroup id=\"11\" name=\"marks\" visible=\"0\">\n  <object id=\"1\" x=\"5\" y=\"6\"/>\n"
                " </objectgroup>\n</map>\n");
    return text;
}

// The same edits in a TMJ file, as Tiled keeps them there, with Tiled's editor settings besides.
std::string EditedInTiledJson(const SizedMap& map) {
    const TiledExport exported = MakeTiledExport(map.grid, map.map, updateColourCount, "m");
    std::string text = FormatTiledMap(exported.map, TiledFormat::Tmj);
    const TiledTileset& last = exported.map.tilesets.back();
    const std::string firstGid = std::to_string(last.firstGid + uint32_t(last.tileCount));
    const std::string size = std::to_string(map.grid.width) + "x" + std::to_string(map.grid.height);
    const std::string role = R"({"name": "role", "type": "string", "value": "terrain"})";
    // Puts Tiled's editor settings right after the map's type member.
    Replace(text, "\"type\": \"map\",\n", "\"type\": \"map\",\n" R"( "editorsettings": {"export": {"target": "m.json"}},)" "\n");
    Replace(text, "\"value\": \"" + size + "\"}\n",
            "\"value\": \"" + size + "\"},\n" + R"(   {"name": "author", "type": "string", "value": "me"})" + "\n");
    // The terrain layer is the one whose members run opacity, visible, then properties beginning
    // with the terrain role; its values are changed and the note property is added after that
    // role.
    Replace(text, "\"opacity\": 1,\n   \"visible\": true,\n   \"properties\": [\n     " + role,
            "\"opacity\": 0.5,\n   \"visible\": false,\n   \"tintcolor\": \"#ff0000\",\n   \"properties\": [\n     " + role +
                ",\n     " + R"({"name": "note", "type": "string", "value": "keep"})");
    const std::string owners = "  {\n   \"type\": \"tilelayer\",\n   \"id\": 3,";
    // The owners layer's object starts with this text; a group's list of layers opens before it,
    // and the next replacement closes the list where the layer with id 4 begins.
    Replace(text, owners, R"(  {"type": "group", "id": 9, "name": "plans", "layers": [)" "\n" + owners);
    Replace(text, "  },\n  {\n   \"type\": \"tilelayer\",\n   \"id\": 4,", "  }]},\n  {\n   \"type\": \"tilelayer\",\n   \"id\": 4,");
    // The end of the tilesets list, just before "layers", is where the map maker's tileset is
    // added.
    Replace(text, "  }\n ],\n \"layers\": [\n",
            "  },\n  {\"firstgid\": " + firstGid +
                R"(, "name": "mine", "tilewidth": 64, "tileheight": 32, "tilecount": 1, "columns": 1, )"
                R"("image": "mine.png", "imagewidth": 64, "imageheight": 32})" "\n ],\n \"layers\": [\n");
    // The last layer's end and the document's close get the notes layer and the hidden object
    // layer after them.
    Replace(text, "  }\n ]\n}\n",
            "  },\n  {\"type\": \"tilelayer\", \"id\": 10, \"name\": \"notes\", \"width\": " +
                std::to_string(map.grid.width / 2) + ", \"height\": " + std::to_string(map.grid.height) +
                ", \"data\": [" + firstGid + NoTiles(size_t(map.grid.width / 2 * map.grid.height - 1)) + "]},\n" +
                R"(  {"type": "objectgroup", "id": 11, "name": "marks", "visible": false, )"
                R"("objects": [{"id": 1, "x": 5, "y": 6}]})" "\n ]\n}\n");
    return text;
}

// `text` holds `map`, the hidden exported heights its heights; `names` gets its layers bottom to top.
void ExpectHolds(const std::string& text, TiledFormat format, const SizedMap& map, std::vector<std::string>& names) {
    TiledMap tiled;
    TiledCells cells;
    std::string error;
    // Refuses every tileset file it is asked for, with "no" as the reason: the comma operator
    // stores the reason and then yields false.
    const TilesetFileReader none = [](const std::string&, std::string&, std::string& why) { return why = "no", false; };
    ASSERT_TRUE(ReadTiledMap(text, format, none, TiledMapFitsAMap, tiled, error)) << error;
    ASSERT_TRUE(ReadTiledCells(tiled, cells, error)) << error;
    std::string want, got;
    // Compares both maps as map text, so a difference shows as readable lines rather than as a
    // mismatch deep in a cell list.
    FormatMapText(map.map, map.grid, want);
    FormatMapText(cells.map, cells.grid, got);
    EXPECT_EQ(got, want);
    // The exported heights must match the map's heights cell for cell, in the map's own cell
    // order.
    ASSERT_TRUE(cells.hasExportedHeights);
    for (size_t i = 0; i < map.map.cells.size(); ++i) ASSERT_EQ(cells.exportedHeights[i], map.map.cells[i].height);
    names.clear();
    for (const TiledLayer& layer : tiled.layers) names.push_back(layer.name);
}

TEST(TiledUpdate, TwoUpdatesKeepEverythingTheMapMakerAdded) {
    // 40 players against 5: the owners tileset shrinks and grows again, so
    // the gids of the tilesets after it are kept and ours renumbered.
    const SizedMap first = Varied(12, 8, 40, 1);
    const SizedMap second = Varied(12, 8, 5, 2);
    // Each format gets its own edited file and the snippets an update must leave in it; the last
    // snippet is the players property, which must now give the second map's 5.
    const struct {
        TiledFormat format;
        std::string edited;
        std::vector<std::string> kept;
    } cases[] = {
        {TiledFormat::Tmx, EditedInTiled(first),
         {"<property name=\"author\" value=\"me\"/>", "<property name=\"note\" value=\"keep\"/>",
          "name=\"terrain\" visible=\"0\" opacity=\"0.5\" tintcolor=\"#ff0000\"", "<group id=\"9\" name=\"plans\">",
          "name=\"mine\"", "<object id=\"1\" x=\"5\" y=\"6\"/>", "<property name=\"players\" type=\"int\" value=\"5\"/>"}},
        {TiledFormat::Tmj, EditedInTiledJson(first),
         {R"({"name": "author", "type": "string", "value": "me"})",
          R"({"name": "note", "type": "string", "value": "keep"})",
          "\"opacity\": 0.5,\n   \"visible\": false,\n   \"tintcolor\": \"#ff0000\"",
          R"({"type": "group", "id": 9, "name": "plans")", R"("name": "mine")",
          R"("objects": [{"id": 1, "x": 5, "y": 6}])", R"("editorsettings": {"export": {"target": "m.json"}})",
          R"({"name": "players", "type": "int", "value": 5})"}},
    };
    for (const auto& c : cases) {
        // Marks each failure with the format being tested.
        SCOPED_TRACE(c.format == TiledFormat::Tmx ? "TMX" : "TMJ");
        std::string updated, back, error;
        // The edited file was made from `first`; updating it with `second` changes the players
        // count and so the size of the owners tileset.
        ASSERT_TRUE(Update(c.edited, second, updated, error, c.format)) << error;
        std::vector<std::string> names;
        ExpectHolds(updated, c.format, second, names);
        // Layers bottom to top as the map maker left them, theirs included.
        EXPECT_EQ(names, (std::vector<std::string>{"border", "terrain", "owners", "sites", "grid", "border grid",
                                                   "exported heights", "notes", "marks"}));
        for (const std::string& kept : c.kept) EXPECT_NE(updated.find(kept), std::string::npos) << kept;

        // Updated again from the first map, the file is the edited one, byte for byte.
        ASSERT_TRUE(Update(updated, first, back, error, c.format)) << error;
        EXPECT_EQ(back, c.edited);
    }
}

TEST(TiledUpdate, TmjLayersThatTiledStoredPackedGetTheirNewTilesAsLists) {
    // Tiled writes a TMJ layer's members in alphabetical order when asked for
    // base64 and zlib: "compression" first, "encoding" after "data".
    const SizedMap first = Varied(12, 8, 5, 1);
    const SizedMap second = Varied(12, 8, 5, 3);
    // Only the exported layers are rewritten, one by one in the order `tiled.layers` gives them.
    const TiledMap tiled = MakeTiledExport(first.grid, first.map, updateColourCount, "m").map;
    std::string text = FormatTiledMap(tiled, TiledFormat::Tmj);
    for (const TiledLayer& layer : tiled.layers) {
        // Each pass finds the first list of tiles still left: rewritten layers now read "data": "
        // and no longer match, so the i-th pass rewrites the i-th list in the file with the gids
        // of the i-th layer of `tiled.layers`.
        const size_t start = text.find("\"data\": [");
        const size_t end = text.find(']', start) + 1;
        // Searches back from the data for the start of that layer's object; skipping the 4
        // characters of "  {\n" makes compression the object's first member.
        const size_t object = text.rfind("  {\n   \"type\": \"tilelayer\",", start);
        text.replace(start, end - start,
                     "\"data\": \"" + Base64(Deflate(GidBytes(layer.gids), 15)) + "\",\n   \"encoding\": \"base64\"");
        text.insert(object + 4, "   \"compression\": \"zlib\",\n");
    }
    std::string updated, error;
    ASSERT_TRUE(Update(text, second, updated, error, TiledFormat::Tmj)) << error;
    std::vector<std::string> names;
    ExpectHolds(updated, TiledFormat::Tmj, second, names);
    // No packed layer is left: every layer the update wrote is back to a plain list.
    EXPECT_EQ(updated.find("base64"), std::string::npos);
    EXPECT_EQ(updated.find("zlib"), std::string::npos);
}

TEST(TiledUpdate, FilesThatAreNotOurExportOrCannotHoldTheMapAreRefusedNamingWhatDiffers) {
    const SizedMap map = Varied(12, 8, 5, 1);
    struct Case {
        TiledFormat format;
        const char* from;
        const char* to;
        const char* reason;
    };
    const TiledFormat tmx = TiledFormat::Tmx, tmj = TiledFormat::Tmj;
    // Each case changes one spot of a fresh export and names a phrase the refusal must contain.
    const Case cases[] = {
        {tmx, "value=\"mapeditor-map\"", "value=\"other\"", "its format property is other, not mapeditor-map"},
        {tmx, "orientation=\"staggered\"", "orientation=\"orthogonal\"", "it is a orthogonal map"},
        {tmx, "<property name=\"role\" value=\"sites\"/>", "<property name=\"role\" value=\"plans\"/>",
         "it has no tile layer with the role sites"},
        {tmx, "<property name=\"role\" value=\"grid\"/>", "<property name=\"role\" value=\"terrain\"/>",
         "it holds the tile layer with the role terrain twice"},
        {tmx, "name=\"decoration\"", "name=\"deco\"", "it has no embedded tileset decoration"},
        {tmx, "<data encoding=\"csv\">", "<properties/><data/><data encoding=\"csv\">", "layer border has no tile data"},
        {tmx, "width=\"6\" height=\"8\" tilewidth", "width=\"7\" height=\"8\" tilewidth",
         "its grid is 7 x 8 tiles, the map needs 6 x 8 (12 x 8 cells)"},
        {tmj, "\"value\": \"mapeditor-map\"", "\"value\": \"other\"", "its format property is other, not mapeditor-map"},
        {tmj, "\"orientation\": \"staggered\"", "\"orientation\": \"orthogonal\"", "it is a orthogonal map"},
        {tmj, R"("role", "type": "string", "value": "sites")", R"("role", "type": "string", "value": "plans")",
         "it has no tile layer with the role sites"},
        {tmj, R"("role", "type": "string", "value": "grid")", R"("role", "type": "string", "value": "terrain")",
         "it holds the tile layer with the role terrain twice"},
        {tmj, "\"name\": \"decoration\",\n", "\"name\": \"deco\",\n", "it has no embedded tileset decoration"},
        {tmj, "\"data\": [", "\"tiles\": [", "layer border has no tile data"},
        {tmj, "\"width\": 6,", "\"width\": 7,", "its grid is 7 x 8 tiles, the map needs 6 x 8 (12 x 8 cells)"},
        {tmj, "\"infinite\": false", "\"infinite\": true", "it is an infinite map"},
        {tmj, "\"firstgid\": 10,", "\"firstgid\": \"10\",", "\"firstgid\" is not a whole number"},
        {tmj, "\"layers\": [", "\"layers\": {\"a\": [", "not a list of layers"},
        {tmj, "\"type\": \"map\"", "\"type\": \"tileset\"", "not a TMJ map: its type is not map"},
    };
    for (const Case& c : cases) {
        std::string text = ExportText(map, c.format), out, error;
        Replace(text, c.from, c.to);
        // Turning the layers list into an object leaves one bracket open, so one more closing
        // brace is added at the end: the text stays valid JSON and the refusal comes from the
        // layers' shape.
        if (std::string(c.to) == "\"layers\": {\"a\": [") Replace(text, "  }\n ]\n}\n", "  }\n ]}\n}\n");
        EXPECT_FALSE(Update(text, map, out, error, c.format)) << c.to;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The reason must fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string out, error;
    // TMX text whose top element is a tileset is refused with a reason naming that element.
    EXPECT_FALSE(Update("<tileset name=\"terrain\"/>", map, out, error));
    EXPECT_EQ(error, "not a TMX map: its top element is <tileset>");
    // The owners tileset of 40 players no longer fits below the first gid the file gives the next.
    EXPECT_FALSE(Update(EditedInTiled(map), Varied(12, 8, 40, 1), out, error));
    EXPECT_NE(error.find("tileset owners now holds 45 tiles, more than fit before the tileset sites at gid 46"),
              std::string::npos)
        << error;
    // The same refusal holds for the TMJ file with the same edits.
    EXPECT_FALSE(Update(EditedInTiledJson(map), Varied(12, 8, 40, 1), out, error, TiledFormat::Tmj));
    EXPECT_NE(error.find("tileset owners now holds 45 tiles, more than fit before the tileset sites at gid 46"),
              std::string::npos)
        << error;
}

}  // namespace
