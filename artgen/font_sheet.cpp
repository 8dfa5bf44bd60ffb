// SPDX-License-Identifier: MIT
#include "artgen/font_sheet.h"

#include <cstdio>

#include "artwork/artwork_files.h"

namespace art {

// Printable ASCII and the upper Latin-1 range; control codes and 127..159 keep empty cells.
static bool Drawn(int code) { return (code >= 32 && code <= 126) || (code >= 160 && code <= 255); }

bool BuildFontSheet(FT_Face face, FontSheet& sheet, std::string& error) {
    // Coverage is reset to zero so undrawn cells and the pixels round each glyph stay blank.
    sheet.coverage.assign(size_t(kSheetSize) * kSheetSize, 0);
    // A width of 0 asks FreeType for the same size as the height.
    if (FT_Set_Pixel_Sizes(face, 0, kFontPixels) != 0) {
        error = "cannot set the font size";
        return false;
    }
    for (int code = 0; code < 256; ++code) {
        if (!Drawn(code)) continue;
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            error = "cannot render character " + std::to_string(code);
            return false;
        }
        FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        // The advance is in 26.6 fixed point; adding 32 before the shift rounds to the nearest
        // pixel, e.g. 455 becomes 487 >> 6 = 7.
        int adv = int((g->advance.x + 32) >> 6);
        int inkLeft = g->bitmap_left, inkWidth = int(bm.width);
        // The text drawer copies the strip [cell middle - adv / 2, adv + 2
        // wide]; widen the advance until the ink fits into the part of that
        // strip that lies in the cell.
        int stripLeft = 0, lo = 0, hi = 0;
        // With kCell 16 and adv 7, the strip starts at 5 and ends at 14, so 9 columns are free; a
        // 10-pixel glyph widens adv to 8 (4..14). The loop stops at adv 14, where the strip 1..16
        // leaves 15.
        for (;;) {
            stripLeft = kCell / 2 - adv / 2;
            lo = stripLeft < 0 ? 0 : stripLeft;
            hi = stripLeft + adv + 2 > kCell ? kCell : stripLeft + adv + 2;
            if (inkWidth <= hi - lo || adv >= kCell - 2) break;
            ++adv;
        }
        if (inkWidth > hi - lo) {
            error = "character " + std::to_string(code) + " is too wide for its cell";
            return false;
        }
        // Pen origin one pixel into the strip, moved only if the ink overhangs.
        int origin = stripLeft + 1;
        if (inkWidth > 0) {
            if (origin + inkLeft < lo) origin = lo - inkLeft;
            if (origin + inkLeft + inkWidth > hi) origin = hi - inkLeft - inkWidth;
        }
        // bitmap_top counts rows above the baseline, so this is the glyph's first row within its
        // cell.
        int top = kBaseline - g->bitmap_top;
        if (bm.rows > 0 && (top < 0 || top + int(bm.rows) > kCell)) {
            error = "character " + std::to_string(code) + " is too tall for its cell";
            return false;
        }
        // Codes fill the sheet row by row, 16 per row: 'A' (65) lands in column 1, row 4, at pixel
        // (16, 64).
        int cellX = (code % 16) * kCell, cellY = (code / 16) * kCell;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                int x = cellX + origin + inkLeft + int(col), y = cellY + top + int(row);
                sheet.coverage[size_t(y) * kSheetSize + x] = bm.buffer[row * bm.pitch + col];
            }
        // The widened advance is stored so that the drawer's strip matches the placement above.
        sheet.advance[code] = uint8_t(adv);
    }
    return true;
}

static bool WriteBytes(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose is checked as well, since buffered bytes are only written out when the file is
    // closed.
    return std::fclose(f) == 0 && ok;
}

// The three files are the sheet size as one text line, the raw coverage bytes row by row, and the
// 256 advance bytes. Writing stops at the first failure, and files already written are kept.
bool WriteFontFiles(const std::string& dir, const FontSheet& sheet) {
    std::string ini = std::to_string(kSheetSize) + "\n";
    return WriteBytes(dir + "/" + fontIniFile, ini.data(), ini.size()) &&
           WriteBytes(dir + "/" + fontRawFile, sheet.coverage.data(), sheet.coverage.size()) &&
           WriteBytes(dir + "/" + fontDatFile, sheet.advance, sizeof sheet.advance);
}

}  // namespace art
