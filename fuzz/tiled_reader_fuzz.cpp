// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the Tiled map reader of `mapeditor-tool tiled import`,
// as TMX when the first byte is even and as TMJ when it is odd, and reads
// the cells of whatever map comes out. Besides not crashing or leaking, it
// must either give a map whose cells fill its size or refuse with one line
// that holds no control character (file text in it is shown escaped).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tiled/tiled_map.h"
#include "tiled/tiled_mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const TiledFormat format = (data[0] & 1) == 0 ? TiledFormat::Tmx : TiledFormat::Tmj;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // An external tileset reads as a tiny TSX one, so that path is walked too.
    const TilesetFileReader readTileset = [](const std::string& source, std::string& out, std::string& why) {
        if (source.empty()) {
            why = "no name";
            return false;
        }
        out = "<tileset name=\"t\" tilewidth=\"64\" tileheight=\"32\" tilecount=\"1\" columns=\"1\">"
              "<tile id=\"0\"><properties><property name=\"height\" type=\"int\" value=\"1\"/></properties></tile>"
              "</tileset>";
        return true;
    };
    TiledMap tiled;
    TiledCells cells;
    std::string error;
    if (ReadTiledMap(text, format, readTileset, TiledMapFitsAMap, tiled, error) && ReadTiledCells(tiled, cells, error)) {
        const size_t count = size_t(cells.grid.width) * (cells.grid.height / 2);
        if (cells.map.cells.size() != count || cells.missing.size() != count || count > 65535) std::abort();
        // What was read goes out again and reads back the same.
        const TiledExport again = MakeTiledExport(cells.grid, cells.map, 32, "f");
        TiledMap reread;
        TiledCells back;
        if (!ReadTiledMap(FormatTiledMap(again.map, format), format, readTileset, TiledMapFitsAMap, reread, error) ||
            !ReadTiledCells(reread, back, error))
            std::abort();
        for (size_t i = 0; i < count; ++i) {
            const Cell& a = cells.map.cells[i];
            const Cell& b = back.map.cells[i];
            if (a.height != b.height || a.owner != b.owner || a.landingSite != b.landingSite) std::abort();
        }
    } else if (error.empty() || std::any_of(error.begin(), error.end(), [](char c) {
                   return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
               })) {
        std::abort();
    }
    return 0;
}
