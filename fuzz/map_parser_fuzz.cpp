// Feeds arbitrary bytes to the .map reader. Besides not crashing, whatever
// it accepts must be a map of a valid size that writes out and reads back
// to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "map/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParsedMap parsed;
    std::string error;
    if (!ParseMapText(reinterpret_cast<const char*>(data), size, parsed, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (!IsValidMapSize(parsed.width, parsed.height) ||
        parsed.cells.size() != size_t(parsed.width) * parsed.height / 2) {
        std::abort();
    }
    std::string text;
    FormatMapText(MapOf(parsed), GridOf(parsed), text);
    ParsedMap again;
    if (!ParseMapText(text.data(), text.size(), again, error) || again.width != parsed.width ||
        again.height != parsed.height || again.players != parsed.players ||
        again.landingSiteCount != parsed.landingSiteCount) {
        std::abort();
    }
    for (size_t i = 0; i < parsed.cells.size(); ++i) {
        const Cell& a = parsed.cells[i];
        const Cell& b = again.cells[i];
        if (a.height != b.height || a.owner != b.owner || a.landingSite != b.landingSite) {
            std::abort();
        }
    }
    return 0;
}
