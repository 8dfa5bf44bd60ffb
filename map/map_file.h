// The ".map" text format: a header "width height players", then one line
// "height owner landingSite" per cell in cell-index order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "map/map_model.h"

// Replaces `map` with the file's content. On failure returns false with a
// short reason in `error` and leaves the map (and the grid size) untouched.
bool LoadMap(Map& map, const char* fileName, std::string& error);
// Writes the map to a temporary file beside `fileName`, then renames it over
// the target. On failure returns false with a reason; the old file is intact.
bool SaveMap(const Map& map, const char* fileName, std::string& error);

// A map file's content, read but not yet put in place.
struct ParsedMap {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t players = 0;
    uint8_t landingSiteCount = 0;  // landing sites read, modulo 256
    std::vector<Cell> cells;       // width * height / 2 cells
};

// Reads and parses a whole map file by the rules LoadMap uses, without
// touching the current map; false with the reason LoadMap would give.
bool ReadMapFile(const char* fileName, ParsedMap& out, std::string& error);
// Reads a map file's text from memory by exactly the rules LoadMap uses.
// On failure returns false with the reason (naming the line and the cell)
// in `error`; `out` is then unspecified.
bool ParseMapText(const char* data, size_t size, ParsedMap& out, std::string& error);
// Appends the file text of `map` (grid size from mapWidth and mapHeight) to
// `out`, byte for byte what SaveMap writes. Needs a map of a valid size.
void FormatMapText(const Map& map, std::string& out);
