// SPDX-License-Identifier: MIT
// The editor's bitmap font: a 256 x 256 coverage sheet of 16 x 16 cells and
// a table of advance widths.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

namespace art {

constexpr int kSheetSize = 256;
constexpr int kCell = kSheetSize / 16;
// DejaVu Sans at this pixel size, baseline 13 px below each cell's top,
// reads well on the panel's 16-pixel lines.
constexpr int kFontPixels = 13;
constexpr int kBaseline = 13;

struct FontSheet {
    std::vector<uint8_t> coverage;  // kSheetSize * kSheetSize
    uint8_t advance[256] = {};
};

// Fills the sheet for codes 32..126 and 160..255 (Latin-1). Returns false,
// with a reason, when a glyph cannot be placed inside its cell and strip.
bool BuildFontSheet(FT_Face face, FontSheet& sheet, std::string& error);
bool WriteFontFiles(const std::string& dir, const FontSheet& sheet);

}  // namespace art
