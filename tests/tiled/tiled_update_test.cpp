// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "map/map_file.h"
#include "tests/map_fixture.h"
#include "tiled/tiled_map.h"
#include "tiled/tiled_mapping.h"
#include "tiled/tiled_update.h"

namespace {

constexpr int updateColourCount = 32;

SizedMap Varied(int width, int height, int players, int seed) {
    return MakeMap(width, height, players, [&](int x, int y) {
        const int v = x * 7 + y * 13 + seed * 5;
        return Cell(int16_t(v % 9 - 3), int16_t(v % 3 == 0 ? v % players + 1 : 0), v % 11 == 0);
    });
}

std::string ExportText(const SizedMap& map) {
    return FormatTiledMap(MakeTiledExport(map.grid, map.map, updateColourCount, "m").map, TiledFormat::Tmx);
}

bool Update(const std::string& text, const SizedMap& map, std::string& out, std::string& error) {
    std::vector<std::string> images;
    return UpdateTiledText(text, MakeTiledExport(map.grid, map.map, updateColourCount, "m"), out, images, error);
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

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
    const std::string firstGid = std::to_string(last.firstGid + uint32_t(last.tileCount));
    Replace(text, "value=\"" + std::to_string(map.grid.width) + "x" + std::to_string(map.grid.height) + "\"/>\n",
            "value=\"" + std::to_string(map.grid.width) + "x" + std::to_string(map.grid.height) +
                "\"/>\n  <property name=\"author\" value=\"me\"/>\n");
    Replace(text, "name=\"terrain\" width", "name=\"terrain\" visible=\"0\" opacity=\"0.5\" tintcolor=\"#ff0000\" width");
    Replace(text, "<property name=\"role\" value=\"terrain\"/>\n",
            "<property name=\"role\" value=\"terrain\"/>\n   <property name=\"note\" value=\"keep\"/>\n");
    Replace(text, " <layer id=\"3\" name=\"owners\"", " <group id=\"9\" name=\"plans\">\n <layer id=\"3\" name=\"owners\"");
    Replace(text, "</layer>\n <layer id=\"4\"", "</layer>\n </group>\n <layer id=\"4\"");
    Replace(text, " <layer id=\"1\"",
            " <tileset firstgid=\"" + firstGid + "\" name=\"mine\" tilewidth=\"64\" tileheight=\"32\" tilecount=\"1\" "
            "columns=\"1\">\n  <image source=\"mine.png\" width=\"64\" height=\"32\"/>\n </tileset>\n <layer id=\"1\"");
    Replace(text, "</map>\n",
            " <layer id=\"10\" name=\"notes\" width=\"" + std::to_string(map.grid.width / 2) + "\" height=\"" +
                std::to_string(map.grid.height) + "\">\n  <data encoding=\"csv\">" + firstGid + NoTiles(size_t(map.grid.width / 2 * map.grid.height - 1)) +
                "</data>\n"
                " </layer>\n <objectgroup id=\"11\" name=\"marks\" visible=\"0\">\n  <object id=\"1\" x=\"5\" y=\"6\"/>\n"
                " </objectgroup>\n</map>\n");
    return text;
}

TEST(TiledUpdate, TwoUpdatesKeepEverythingTheMapMakerAdded) {
    // 40 players against 5: the owners tileset shrinks and grows again, so
    // the gids of the tilesets after it are kept and ours renumbered.
    const SizedMap first = Varied(12, 8, 40, 1);
    const SizedMap second = Varied(12, 8, 5, 2);
    const std::string edited = EditedInTiled(first);

    std::string updated, back, error;
    ASSERT_TRUE(Update(edited, second, updated, error)) << error;
    TiledMap tiled;
    TiledCells cells;
    const TilesetFileReader none = [](const std::string&, std::string&, std::string& why) { return why = "no", false; };
    ASSERT_TRUE(ReadTiledMap(updated, TiledFormat::Tmx, none, TiledMapFitsAMap, tiled, error)) << error;
    ASSERT_TRUE(ReadTiledCells(tiled, cells, error)) << error;
    std::string want, got;
    FormatMapText(second.map, second.grid, want);
    FormatMapText(cells.map, cells.grid, got);
    EXPECT_EQ(got, want);
    ASSERT_TRUE(cells.hasExportedHeights);
    for (size_t i = 0; i < second.map.cells.size(); ++i) ASSERT_EQ(cells.exportedHeights[i], second.map.cells[i].height);
    // Layers bottom to top as the map maker left them, theirs included.
    std::vector<std::string> names;
    for (const TiledLayer& layer : tiled.layers) names.push_back(layer.name);
    EXPECT_EQ(names, (std::vector<std::string>{"border", "terrain", "owners", "sites", "grid", "border grid",
                                               "exported heights", "notes", "marks"}));
    for (const char* kept : {"<property name=\"author\" value=\"me\"/>", "<property name=\"note\" value=\"keep\"/>",
                             "name=\"terrain\" visible=\"0\" opacity=\"0.5\" tintcolor=\"#ff0000\"",
                             "<group id=\"9\" name=\"plans\">", "name=\"mine\"", "<object id=\"1\" x=\"5\" y=\"6\"/>"})
        EXPECT_NE(updated.find(kept), std::string::npos) << kept;
    EXPECT_NE(updated.find("<property name=\"players\" type=\"int\" value=\"5\"/>"), std::string::npos);

    // Updated again from the first map, the file is the edited one, byte for byte.
    ASSERT_TRUE(Update(updated, first, back, error)) << error;
    EXPECT_EQ(back, edited);
}

TEST(TiledUpdate, FilesThatAreNotOurExportOrCannotHoldTheMapAreRefusedNamingWhatDiffers) {
    const SizedMap map = Varied(12, 8, 5, 1);
    const std::string exported = ExportText(map);
    struct Case {
        const char* from;
        const char* to;
        const char* reason;
    };
    const Case cases[] = {
        {"value=\"mapeditor-map\"", "value=\"other\"", "its format property is other, not mapeditor-map"},
        {"orientation=\"staggered\"", "orientation=\"orthogonal\"", "it is a orthogonal map"},
        {"<property name=\"role\" value=\"sites\"/>", "<property name=\"role\" value=\"plans\"/>",
         "it has no tile layer with the role sites"},
        {"<property name=\"role\" value=\"grid\"/>", "<property name=\"role\" value=\"terrain\"/>",
         "it holds the tile layer with the role terrain twice"},
        {"name=\"decoration\"", "name=\"deco\"", "it has no embedded tileset decoration"},
        {"<data encoding=\"csv\">", "<properties/><data/><data encoding=\"csv\">", "layer border has no tile data"},
        {"width=\"6\" height=\"8\" tilewidth", "width=\"7\" height=\"8\" tilewidth",
         "its grid is 7 x 8 tiles, the map needs 6 x 8 (12 x 8 cells)"},
    };
    for (const Case& c : cases) {
        std::string text = exported, out, error;
        Replace(text, c.from, c.to);
        EXPECT_FALSE(Update(text, map, out, error)) << c.to;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string out, error;
    EXPECT_FALSE(Update("<tileset name=\"terrain\"/>", map, out, error));
    EXPECT_EQ(error, "it is no TMX map: its top element is <tileset>");
    // The owners tileset of 40 players no longer fits below the first gid the file gives the next.
    EXPECT_FALSE(Update(EditedInTiled(map), Varied(12, 8, 40, 1), out, error));
    EXPECT_NE(error.find("tileset owners now holds 45 tiles, more than fit before the tileset sites at gid 46"),
              std::string::npos)
        << error;
}

}  // namespace
