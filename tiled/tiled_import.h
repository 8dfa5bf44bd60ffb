// SPDX-License-Identifier: MIT
// A Tiled map brought back as a map, as `mapeditor-tool tiled import` does
// it: the file read and told TMX from TMJ, cells left without a terrain tile
// filled, and the painted heights re-levelled in one of four ways.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/safe_file.h"
#include "map/map_model.h"
#include "tiled/tiled_map.h"
#include "tiled/tiled_mapping.h"

// The whole of a Tiled file (a map or a tileset); false with a one-line
// reason when it cannot be read or is larger than any map file can be (a
// regular file's size is checked before it is read). `kinds`: RegularOnly
// refuses a pipe or device at once.
bool ReadTiledText(const std::string& path, FileKinds kinds, std::string& text, std::string& error);

// The folder part of a path with its last slash; empty for a bare name.
std::string FolderOf(const std::string& path);

// The cells of the Tiled map at `path` (TMX or TMJ told by the content),
// its external tilesets read from `tilesetFolder` (a source that is not
// absolute is relative to it), only ever from regular files. Running out
// of memory is a refusal like any other.
bool ReadTiledFile(const std::string& path, FileKinds kinds, const std::string& tilesetFolder, TiledCells& cells,
                   std::string& error);

// Cells without a terrain tile take `missingHeight` and are marked in
// `filled`. Without a height to give them they are refused, the first one
// named.
bool FillMissingCells(std::optional<int> missingHeight, TiledCells& cells, std::vector<uint8_t>& filled,
                      std::string& error);

// What to do with neighbours painted more than one level apart.
enum class SlopeMode : uint8_t {
    Pinned,  // keep each changed cell, level the ground round it as the editor's brush does
    Raise,   // smooth the whole map upwards, as the editor does
    Lower,   // or downwards
    Refuse,  // stop, naming the first steep pair
};

// "pinned", "raise", "lower" or "refuse"; false for another word.
bool ParseSlopeMode(const std::string& word, SlopeMode& mode);

// The map the Tiled map was exported from, when one is named: pinned tells
// the changed cells by its heights instead of the export's hidden layer.
struct ImportBase {
    const SizedMap* map = nullptr;
    std::string name;  // as messages call it
};

// The heights the map had when it was exported: the base's, else the
// export's hidden heights layer; `known` is 0 where no height is known.
// False with a reason for a base of another size, or no source at all.
bool OriginalHeights(const TiledCells& cells, const ImportBase& base, std::vector<int16_t>& heights,
                     std::vector<uint8_t>& known, std::string& error);

// A shift of every tile by `columns` tiles right and `rows` rows down, the
// last ones wrapping round to the first, as Tiled's Offset Map makes it.
struct TileShift {
    int columns = 0;
    int rows = 0;
};

// The shift that turns the hidden exported heights into the terrain as it
// now is, when the two differ by exactly such a shift and by nothing else;
// false when they are equal, differ otherwise, or no hidden layer is there.
bool FindOffset(const TiledCells& cells, TileShift& shift);

// "2 tiles right and 1 row down (Offset Map, with wrap)", for messages.
std::string ShiftText(TileShift shift);

// Moves the hidden exported heights by `shift`, so that a map imported on
// purpose as shifted counts no cell as changed that merely moved.
void ShiftExportedHeights(TileShift shift, TiledCells& cells);

// How many of the cells changed in Tiled (against the original heights,
// when known) the re-levelling moved away from what was painted.
struct PaintedMoved {
    bool known = false;  // the original heights were there to tell
    long changed = 0;
    long moved = 0;
};

// Re-levels the painted heights; `relevelled` counts the cells it moved.
// Pinned keeps every cell that was painted (not `filled`, and of another
// height than the original or of none known). False with a one-line reason,
// the cells then untouched; a pinned conflict's reason adds the whole-tile
// shift (Offset Map) behind most of the changed cells, when one is.
bool RelevelImport(SlopeMode mode, const std::vector<uint8_t>& filled, const ImportBase& base, TiledCells& cells,
                   long& relevelled, std::string& error, PaintedMoved* painted = nullptr);
