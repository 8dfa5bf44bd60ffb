// SPDX-License-Identifier: MIT
#include "gfx/font.h"

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "artwork/artwork_files.h"
#include "artwork/screen_layout.h"
#include "gfx/surface.h"

namespace {

constexpr int textBufferSize = 1024;
constexpr int maxSheetSize = 4096;

std::string FontPath(const char* dir, const char* name) {
    return std::string(dir) + "/" + name;
}

void SetError(std::string* error, const std::string& path, const std::string& reason) {
    if (error) *error = path + ": " + reason;
}

// The low 8 bits of a value already truncated toward zero; doubles keep huge
// factors defined where a cast to int would not be.
Uint8 LowByte(double truncated) {
    if (!std::isfinite(truncated)) return 0;
    double m = std::fmod(truncated, 256.0);
    if (m < 0) m += 256.0;
    return static_cast<Uint8>(m);
}

// Colour bytes come from the negated whole part of the factor, not factor x 255:
// 1.0 gives 255, anything in [0, 1) gives 0.
Uint8 ColourByte(float factor) {
    return LowByte(-std::trunc(static_cast<double>(factor)));
}

Uint8 AlphaByte(Uint8 coverage, float factor) {
    return LowByte(std::trunc(coverage * static_cast<double>(factor)));
}

// The first token of a text as "%d" finds it (white space skipped, an
// optional sign, decimal digits), kept as text; false when there is none.
bool ReadLeadingNumber(FILE* file, std::string& number) {
    int c = std::fgetc(file);
    while (c != EOF && std::isspace(c)) c = std::fgetc(file);
    if (c == '+' || c == '-') {
        number += char(c);
        c = std::fgetc(file);
    }
    while (c != EOF && std::isdigit(c)) {
        number += char(c);
        c = std::fgetc(file);
    }
    return !number.empty() && std::isdigit(static_cast<unsigned char>(number.back()));
}

}  // namespace

Font* LoadFont(const char* dir, float red, float green, float blue, float alpha,
               std::string* error) {
    const std::string iniPath = FontPath(dir, fontIniFile);
    FILE* ini = std::fopen(iniPath.c_str(), "rb");
    if (!ini) {
        SetError(error, iniPath, std::strerror(errno));
        return nullptr;
    }
    std::string number;
    const bool scanned = ReadLeadingNumber(ini, number);
    std::fclose(ini);
    if (!scanned) {
        SetError(error, iniPath, "no sheet size");
        return nullptr;
    }
    // Below 16 the cells would be empty; the upper bound keeps S x S x 4
    // sane. The digits are judged whole: a value past an int's range must
    // not wrap round into a size that looks right.
    const size_t sign = number[0] == '-' || number[0] == '+' ? 1 : 0;
    const size_t firstDigit = std::min(number.find_first_not_of('0', sign), number.size() - 1);
    const bool huge = number.size() - firstDigit > 18;
    const long long wide = huge ? -1 : std::strtoll(number.c_str(), nullptr, 10);
    if (wide < 16 || wide > maxSheetSize) {
        SetError(error, iniPath, "sheet size " + number + " not in 16..4096");
        return nullptr;
    }
    const int size = int(wide);

    const std::string rawPath = FontPath(dir, fontRawFile);
    FILE* raw = std::fopen(rawPath.c_str(), "rb");
    if (!raw) {
        SetError(error, rawPath, std::strerror(errno));
        return nullptr;
    }
    const size_t pixelCount = static_cast<size_t>(size) * size;
    std::vector<Uint8> coverage(pixelCount);
    const size_t got = std::fread(coverage.data(), 1, pixelCount, raw);
    std::fclose(raw);
    if (got != pixelCount) {
        SetError(error, rawPath,
                 "holds " + std::to_string(got) + " bytes, needs " + std::to_string(pixelCount));
        return nullptr;
    }

    uint8_t* buffer = new uint8_t[pixelCount * 4];
    const Uint8 r = ColourByte(red), g = ColourByte(green), b = ColourByte(blue);
    for (size_t k = 0; k < pixelCount; ++k) {
        buffer[4 * k + 0] = r;
        buffer[4 * k + 1] = g;
        buffer[4 * k + 2] = b;
        buffer[4 * k + 3] = AlphaByte(coverage[k], alpha);
    }

    SDL_Surface* wrapped = SDL_CreateRGBSurfaceFrom(buffer, size, size, 32, size * 4, 0x000000FF,
                                                    0x0000FF00, 0x00FF0000, 0xFF000000);
    SDL_Surface* sheet = wrapped ? SDL_DisplayFormatAlpha(wrapped) : nullptr;
    if (wrapped) SDL_FreeSurface(wrapped);
    if (!sheet) {
        SetError(error, rawPath, std::string("cannot make the glyph sheet: ") + SDL_GetError());
        delete[] buffer;
        return nullptr;
    }

    Font* font = new Font;
    font->sheet = sheet;
    font->sheetSize = size;
    font->cellSize = size / 16;
    font->pixelBuffer = buffer;
    font->advance = new int32_t[256]();  // advances a missing or short font.dat leaves out stay 0

    FILE* dat = std::fopen(FontPath(dir, fontDatFile).c_str(), "rb");
    if (dat) {
        Uint8 widths[256];
        const size_t read = std::fread(widths, 1, sizeof widths, dat);
        std::fclose(dat);
        for (size_t i = 0; i < read; ++i) font->advance[i] = widths[i];
    }
    return font;
}

void FreeFont(Font* font) {
    if (!font) return;
    delete[] font->advance;
    delete[] font->pixelBuffer;
    SDL_FreeSurface(font->sheet);
    delete font;
}

void PrintText(SDL_Surface* dst, Font* font, int x, int y, const char* format, ...) {
    char text[textBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    const int cell = font->cellSize;
    int pen = 0;
    // Every byte is a glyph: control codes are drawn from their cells too.
    for (const char* c = text; *c; ++c) {
        const int code = static_cast<unsigned char>(*c);
        const int adv = font->advance[code];
        const int left = (code % 16) * cell + cell / 2 - adv / 2;
        BlitRegion(dst, font->sheet, x + pen, y, adv + 2, cell, left, (code / 16) * cell);
        pen += adv;
    }
}

int TextWidth(Font* font, const char* format, ...) {
    char text[textBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    int width = 0;
    for (const char* c = text; *c; ++c) width += font->advance[static_cast<unsigned char>(*c)];
    return width;
}

void PrintCentred(SDL_Surface* dst, Font* font, int y, const char* text) {
    // Centred on the screen's middle column whatever dst's width.
    const int x = screenWidth / 2 - TextWidth(font, "%s", text) / 2;
    PrintText(dst, font, x, y, "%s", text);
}
