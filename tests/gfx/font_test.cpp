// SPDX-License-Identifier: MIT
#include "gfx/font.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gfx/gfx_fixture.h"

namespace {

// Coverage 255 or 0 by a hash of the position, so a strip taken from the
// wrong place of the sheet shows a different pattern.
bool Covered(int sx, int sy) {
    Uint32 h = Uint32(sx) * 2654435761u ^ Uint32(sy) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return (h >> 7) & 1;
}

std::vector<unsigned char> PatternRaw(int size) {
    std::vector<unsigned char> raw(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) raw[y * size + x] = Covered(x, y) ? 255 : 0;
    return raw;
}

std::vector<unsigned char> Advances() {
    std::vector<unsigned char> adv(256);
    for (int i = 0; i < 256; ++i) adv[i] = 1 + (i * 7) % 12;
    adv['A'] = 9;
    adv[0] = 0;
    adv[3] = 0;
    adv['4'] = 6;
    adv['2'] = 5;
    adv['/'] = 20;  // wider than its cell: reaches past the sheet's right edge
    adv[200] = 5;
    adv[255] = 3;
    adv['\n'] = 8;
    return adv;
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureScreen();
        ASSERT_FALSE(dir.path().empty());
    }
    Font* Load(int size, const std::vector<unsigned char>& raw, const std::vector<unsigned char>* dat,
               float r = 1, float g = 1, float b = 1, float a = 1) {
        dir.Write("font.ini", std::to_string(size) + "\n");
        dir.Write("font.raw", raw);
        if (dat) dir.Write("font.dat", *dat);
        std::string error;
        Font* f = LoadFont(dir.path().c_str(), r, g, b, a, &error);
        EXPECT_NE(f, nullptr) << error;
        return f;
    }
    Font* LoadPattern(int size = 256) {
        std::vector<unsigned char> adv = Advances();
        return Load(size, PatternRaw(size), &adv);
    }

    // Checks that dst shows the sheet's strip (left, top, w x h, clipped to the
    // sheet) at (x, y) in white over the background, and the background in a
    // one-pixel frame around it. Columns before fromColumn are not checked.
    void ExpectStrip(SDL_Surface* dst, int x, int y, int left, int top, int w, int h, int sheet,
                     int fromColumn = -1) {
        const int visible = std::min(w, sheet - left);
        int covered = 0;
        for (int dy = -1; dy <= h; ++dy)
            for (int dx = fromColumn; dx <= w; ++dx) {
                const bool inside = dx >= 0 && dy >= 0 && dx < visible && dy < h;
                const bool lit = inside && Covered(left + dx, top + dy);
                covered += lit;
                Uint8 r, g, b;
                SDL_GetRGB(ReadPixel(dst, x + dx, y + dy), dst->format, &r, &g, &b);
                if (lit)
                    ASSERT_TRUE(r > 240 && g > 240 && b > 240) << "(" << dx << "," << dy << ")";
                else
                    ASSERT_EQ(ReadPixel(dst, x + dx, y + dy), background) << "(" << dx << "," << dy << ")";
            }
        EXPECT_GT(covered, 0);  // the pattern really had something to show there
    }

    ScratchDir dir;
    Uint32 background = 0;
};

TEST_F(FontTest, StripGeometry) {
    Font* font = LoadPattern();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->sheetSize, 256);
    EXPECT_EQ(font->cellSize, 16);
    struct Case {
        const char* text;
        int left, top, width;
    } cases[] = {
        {"A", 20, 64, 11},             // column 1, row 4, advance 9
        {"\xc8", 134, 192, 7},         // 200: column 8, row 12, advance 5
        {"\xff", 247, 240, 5},         // 255: last cell, advance 3
        {"\x03", 56, 0, 2},            // advance 0: a 2-pixel strip at the cell's middle
        {"\n", 160 + 8 - 4, 0, 10},    // control codes are drawn from their cells too
        {"/", 240 + 8 - 10, 32, 22},   // clipped by the sheet's right edge
    };
    background = Rgb(screen, 0, 0, 90);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(static_cast<unsigned char>(c.text[0])));
        SDL_FillRect(screen, nullptr, background);
        PrintText(screen, font, 300, 200, "%s", c.text);
        ExpectStrip(screen, 300, 200, c.left, c.top, c.width, 16, 256);
    }
    FreeFont(font);
}

TEST_F(FontTest, PenMovesByTheAdvance) {
    Font* font = LoadPattern();
    ASSERT_NE(font, nullptr);
    background = Rgb(screen, 0, 0, 90);
    // '4' has advance 6, so A's strip starts 6 pixels on; columns 0..1 of it
    // overlap the end of the first strip.
    SDL_FillRect(screen, nullptr, background);
    PrintText(screen, font, 40, 30, "%d%s", 4, "A");
    ExpectStrip(screen, 46, 30, 20, 64, 11, 16, 256, 2);
    // An advance-0 character leaves the pen where it was.
    SDL_FillRect(screen, nullptr, background);
    PrintText(screen, font, 40, 30, "\x03" "A");
    ExpectStrip(screen, 40, 30, 20, 64, 11, 16, 256, 2);
    FreeFont(font);
}

TEST_F(FontTest, TextWidthSumsAdvances) {
    Font* font = LoadPattern();
    ASSERT_NE(font, nullptr);
    const std::vector<unsigned char> adv = Advances();
    EXPECT_EQ(TextWidth(font, "%d", 42), adv['4'] + adv['2']);
    EXPECT_EQ(TextWidth(font, "%s", ""), 0);
    EXPECT_EQ(TextWidth(font, "\xc8\xff"), 5 + 3);
    EXPECT_EQ(TextWidth(font, "A\nA"), 9 + adv['\n'] + 9);
    EXPECT_EQ(TextWidth(font, "\x03"), 0);
    // Formatted text is cut at 1023 characters.
    const std::string longText(3000, 'A');
    EXPECT_EQ(TextWidth(font, "%s", longText.c_str()), 1023 * 9);
    FreeFont(font);
}

TEST_F(FontTest, EmptyAndOverlongTextAreSafe) {
    Font* font = LoadPattern();
    ASSERT_NE(font, nullptr);
    SDL_FillRect(screen, nullptr, 0);
    PrintText(screen, font, 10, 10, "%s", "");
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 3) ASSERT_EQ(ReadPixel(screen, x, y), 0u);
    const std::string longText(3000, 'A');
    PrintText(screen, font, 0, 100, "%s", longText.c_str());  // runs off the screen, clipped
    FreeFont(font);
}

TEST_F(FontTest, PrintCentredCentresOnTheScreenMiddle) {
    Font* font = LoadPattern();
    ASSERT_NE(font, nullptr);
    background = 0;
    SDL_Surface* wide = MakeDisplaySurface(1000, 40);
    SDL_FillRect(wide, nullptr, 0);
    PrintCentred(wide, font, 10, "A");  // width 9: x = 400 - 4
    ExpectStrip(wide, 396, 10, 20, 64, 11, 16, 256);
    SDL_FreeSurface(wide);
    FreeFont(font);
}

TEST_F(FontTest, CellSizeTruncatesForSheetsNotMultipleOfSixteen) {
    Font* font = LoadPattern(100);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->cellSize, 6);
    background = 0;
    SDL_FillRect(screen, nullptr, 0);
    PrintText(screen, font, 50, 50, "\xff");  // last cell: left 90 + 3 - 1, top 90
    ExpectStrip(screen, 50, 50, 92, 90, 5, 6, 100);
    FreeFont(font);
}

TEST_F(FontTest, ColourAndAlphaBytes) {
    struct Case {
        float r, g, b, a;
        Uint8 coverage;
        Uint8 want[4];
    } cases[] = {
        {1.0f, 1.0f, 1.0f, 1.0f, 200, {255, 255, 255, 200}},
        {0.5f, 0.99f, 0.0f, 0.5f, 201, {0, 0, 0, 100}},
        {2.0f, 3.7f, -1.0f, 1.5f, 200, {254, 253, 1, 44}},
        {1.0f, 0.0f, 1.0f, 2.0f, 255, {255, 0, 255, 254}},
        {1.0f, 1.0f, 1.0f, 1e30f, 7, {255, 255, 255, 0}},  // huge factor: defined, not UB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.r << " " << c.g << " " << c.b << " " << c.a);
        std::vector<unsigned char> raw(16 * 16, 0);
        raw[5] = c.coverage;
        Font* font = Load(16, raw, nullptr, c.r, c.g, c.b, c.a);
        ASSERT_NE(font, nullptr);
        const Uint8* px = font->pixelBuffer + 5 * 4;
        EXPECT_EQ(std::vector<Uint8>(px, px + 4), std::vector<Uint8>(c.want, c.want + 4));
        // The sheet carries the same colour and alpha in the display format.
        ASSERT_NE(font->sheet, nullptr);
        EXPECT_TRUE(font->sheet->flags & SDL_SRCALPHA);
        Uint8 r, g, b, a;
        SDL_GetRGBA(ReadPixel(font->sheet, 5, 0), font->sheet->format, &r, &g, &b, &a);
        EXPECT_EQ(std::vector<Uint8>({r, g, b, a}), std::vector<Uint8>(c.want, c.want + 4));
        FreeFont(font);
    }
}

TEST_F(FontTest, AdvanceTableFromFontDat) {
    std::vector<unsigned char> raw(16 * 16, 255);
    Font* font = Load(16, raw, nullptr);  // no font.dat: every advance 0
    ASSERT_NE(font, nullptr);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(font->advance[i], 0) << i;
    FreeFont(font);

    std::vector<unsigned char> shortDat = {3, 250, 7};  // the rest stays 0
    font = Load(16, raw, &shortDat);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->advance[0], 3);
    EXPECT_EQ(font->advance[1], 250);
    EXPECT_EQ(font->advance[2], 7);
    for (int i = 3; i < 256; ++i) ASSERT_EQ(font->advance[i], 0) << i;
    FreeFont(font);

    std::vector<unsigned char> longDat(300, 0);
    longDat[255] = 200;  // unsigned
    longDat[256] = 99;   // ignored
    font = Load(16, raw, &longDat);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->advance[255], 200);
    FreeFont(font);
}

TEST_F(FontTest, ExtraBytesAfterTheSheetAreIgnored) {
    std::vector<unsigned char> raw = PatternRaw(32);
    raw.resize(raw.size() + 50, 255);
    dir.Write("font.ini", std::string("  32 trailing words\n"));
    dir.Write("font.raw", raw);
    Font* font = LoadFont(dir.path().c_str(), 1, 1, 1, 1);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->sheetSize, 32);
    EXPECT_EQ(font->pixelBuffer[(32 * 32 - 1) * 4 + 3], Covered(31, 31) ? 255 : 0);
    FreeFont(font);
}

TEST_F(FontTest, RejectedFontsGiveNullAndNameTheFile) {
    struct Case {
        const char* what;
        const char* ini;     // null: no font.ini
        int rawBytes;        // -1: no font.raw
        const char* file;    // named in the message
    } cases[] = {
        {"no font.ini", nullptr, 256, "font.ini"},
        {"empty font.ini", "", 256, "font.ini"},
        {"font.ini without a number", "sixteen", 256, "font.ini"},
        {"zero", "0", 256, "font.ini"},
        {"negative", "-16", 256, "font.ini"},
        {"below one pixel per cell", "15", 256, "font.ini"},
        {"above 4096", "4112", 256, "font.ini"},
        {"far above", "2147483647", 256, "font.ini"},
        // Past an int's range these would wrap round to 256, which the raw
        // file holds: they must still be refused.
        {"past the int range", "4294967552", 256 * 256, "font.ini"},
        {"past the int range below zero", "-4294967040", 256 * 256, "font.ini"},
        {"twenty digits", "10000000000000000256", 256 * 256, "font.ini"},
        {"no font.raw", "16", -1, "font.raw"},
        {"short font.raw", "16", 255, "font.raw"},
        {"empty font.raw", "16", 0, "font.raw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        if (c.ini) d.Write("font.ini", std::string(c.ini));
        if (c.rawBytes >= 0) d.Write("font.raw", std::vector<unsigned char>(c.rawBytes, 255));
        d.Write("font.dat", std::vector<unsigned char>(256, 8));
        std::string error;
        EXPECT_EQ(LoadFont(d.path().c_str(), 1, 1, 1, 1, &error), nullptr);
        EXPECT_NE(error.find(d.path() + "/" + c.file + ": "), std::string::npos) << error;
        EXPECT_EQ(LoadFont(d.path().c_str(), 1, 1, 1, 1), nullptr);  // no error sink needed
    }
    std::string error;
    EXPECT_EQ(LoadFont("/nonexistent/font/dir", 1, 1, 1, 1, &error), nullptr);
    EXPECT_EQ(error.rfind("/nonexistent/font/dir/font.ini: ", 0), 0u) << error;
}

}  // namespace
