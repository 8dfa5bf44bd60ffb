// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the .map reader. Besides not crashing, whatever
// it accepts must be a map of a valid size that writes out and reads back
// to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "map/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SizedMap parsed;
    std::string error;
    if (!ParseMapText(reinterpret_cast<const char*>(data), size, parsed, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (!HoldsAllCells(parsed)) std::abort();
    std::string text;
    FormatMapText(parsed.map, parsed.grid, text);
    SizedMap again;
    if (!ParseMapText(text.data(), text.size(), again, error) || again.grid.width != parsed.grid.width ||
        again.grid.height != parsed.grid.height || again.map.playerCount != parsed.map.playerCount ||
        again.map.landingSiteCount != parsed.map.landingSiteCount) {
        std::abort();
    }
    for (size_t i = 0; i < parsed.map.cells.size(); ++i) {
        const Cell& a = parsed.map.cells[i];
        const Cell& b = again.map.cells[i];
        if (a.height != b.height || a.owner != b.owner || a.landingSite != b.landingSite) {
            std::abort();
        }
    }
    return 0;
}
