// SPDX-License-Identifier: MIT
// A Tiled map brought back as a map, as `mapeditor-tool tiled import` does
// it: the file read and told TMX from TMJ, cells left without a terrain tile
// filled, and the painted heights re-levelled in one of four ways.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "map/map_model.h"
#include "tiled/tiled_map.h"
#include "tiled/tiled_mapping.h"

// The whole of a Tiled file (a map or a tileset); false with a one-line
// reason when it cannot be read or is larger than any map file can be.
bool ReadTiledText(const std::string& path, std::string& text, std::string& error);

// TMJ when the text begins with '{' (past white space and a byte order
// mark), else TMX: told by the content, so that a map read from a pipe or
// misnamed reads as well.
TiledFormat TiledFormatOfText(const std::string& text);

// The folder part of a path with its last slash; empty for a bare name.
std::string FolderOf(const std::string& path);

// The cells of the Tiled map at `path`, its external tilesets read from
// `tilesetFolder` (a source that is not absolute is relative to it).
bool ReadTiledFile(const std::string& path, const std::string& tilesetFolder, TiledCells& cells, std::string& error);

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

// Re-levels the painted heights; `relevelled` counts the cells it moved.
// Pinned keeps every cell that was painted (not `filled`, and of another
// height than the original or of none known). False with a one-line reason,
// the cells then untouched.
bool RelevelImport(SlopeMode mode, const std::vector<uint8_t>& filled, const ImportBase& base, TiledCells& cells,
                   long& relevelled, std::string& error);
