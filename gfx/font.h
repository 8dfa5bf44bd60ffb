// SPDX-License-Identifier: MIT
// The proportional bitmap font: 256 glyphs on a square sheet in a 16 x 16
// grid, drawn with one alpha blit per character.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

struct Font {
    SDL_Surface* sheet;      // display format with per-pixel alpha
    int32_t sheetSize;       // side S of the sheet, pixels
    int32_t cellSize;        // S / 16
    int32_t* advance;        // 256 advance widths, pixels
    uint8_t* pixelBuffer;    // S x S x 4 RGBA bytes the sheet was built from
};

// Loads "font.ini", "font.raw" and "font.dat" from `dir`. Returns null when
// the font cannot be built; `error`, when given, then names the file and why.
Font* LoadFont(const char* dir, float red, float green, float blue, float alpha,
               std::string* error = nullptr);
void FreeFont(Font* font);
// printf-style; the top-left corner of the first glyph strip at (x, y).
void PrintText(SDL_Surface* dst, Font* font, int x, int y, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The sum of the advances of the formatted text, pixels.
int TextWidth(Font* font, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Draws text (not a format) centred on x = 400.
void PrintCentred(SDL_Surface* dst, Font* font, int y, const char* text);
