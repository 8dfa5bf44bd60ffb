// SPDX-License-Identifier: MIT
// The ".map" text format: a header "width height players", then one line
// "height owner landingSite" per cell in cell-index order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/safe_file.h"
#include "map/map_model.h"

// Replaces `map` with the content of a regular file. On failure returns
// false with a short reason in `error` and leaves the map (and the grid
// size) untouched.
bool LoadMap(Map& map, const char* fileName, std::string& error);
// Writes the current map safely (see safe_file.h). On failure returns false
// with a reason; the old file is intact.
bool SaveMap(const Map& map, const char* fileName, std::string& error);
// The same for any map of a valid size.
bool WriteMapFile(const Map& map, GridSize grid, const char* fileName, std::string& error);

// A landing-site field that was neither 0 nor 1. It still loads as a landing
// site, as any non-zero value does; mapeditor-tool check reports it.
struct OddLandingValue {
    size_t cell;
    long line;      // the line it stands on
    bool exact;     // at most 9 digits, so `value` is the number written
    int32_t value;
};

// A header number the editor reads as another: the width and height keep
// their low 16 bits (65540 reads as 4, -2 as 65534), the number of players
// its low 8 bits (300 reads as 44).
struct OddHeaderValue {
    const char* field;  // "width", "height" or "number of players"
    long line;          // the line it stands on
    bool exact;         // at most 9 digits, so `written` is the number written
    int64_t written;
    uint32_t used;      // what the editor reads
};

// What a map file holds that loads, but not as written.
struct OddValues {
    std::vector<OddHeaderValue> header;    // in header order
    std::vector<OddLandingValue> landing;  // in cell order
};

// Reads and parses a whole map file by the rules LoadMap uses, without
// touching the current map; false with the reason LoadMap would give. The
// header numbers read as others and the landing-site values other than 0
// and 1 go to `odd`, when given.
bool ReadMapFile(const char* fileName, FileKinds kinds, SizedMap& out, std::string& error,
                 OddValues* odd = nullptr);
// Reads a map file's text from memory by exactly the rules LoadMap uses.
// On failure returns false with the reason (naming the line and the cell)
// in `error`; `out` is then left half filled.
bool ParseMapText(const char* data, size_t size, SizedMap& out, std::string& error, OddValues* odd = nullptr);
// Appends the file text of `map` to `out`, byte for byte what SaveMap
// writes. Needs a map of a valid size.
void FormatMapText(const Map& map, GridSize grid, std::string& out);
