// SPDX-License-Identifier: MIT
#include "gfx/pixels.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/gfx/gfx_fixture.h"

namespace {

// Only the tests that touch the screen use this fixture. The PixelAccessTest cases build their own
// surfaces and need no video mode.
class PixelsTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureScreen(); }
};

// Uses pitch, the row stride, which can be larger than w times the pixel size because of padding,
// so rows are stepped by pitch and not by width.
const Uint8* BytesAt(SDL_Surface* s, int x, int y) {
    return static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
}

// One pixel at (1, 2) is written at each depth. Its bytes must come out lowest first and be cut to
// the pixel's size: at 24 bits 1, 2, 3 are written and 0x030201 is read back. The trailing 0xEE
// shows that no byte after the pixel was touched.
TEST(PixelAccessTest, ReadsAndWritesEachPixelSize) {
    // The value's bytes, lowest first, are 1, 2, 3, 4.
    const Uint32 value = 0x04030201;
    struct Case {
        int depth;
        std::vector<Uint8> written;  // the bytes at the pixel's address, plus the one after
        Uint32 readBack;
    } cases[] = {
        {8, {1, 0xEE}, 0x01},
        {16, {1, 2, 0xEE}, 0x0201},
        {24, {1, 2, 3, 0xEE}, 0x030201},
        {32, {1, 2, 3, 4, 0xEE}, 0x04030201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        // Zero masks leave the channel layout to SDL, because the test looks only at raw bytes.
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 3, c.depth, 0, 0, 0, 0);
        ASSERT_NE(s, nullptr);
        // Filling the whole pitch * h area, padding included, makes any stray write visible as a
        // byte other than 0xEE.
        std::memset(s->pixels, 0xEE, s->pitch * s->h);
        WritePixel(s, 1, 2, value);
        const Uint8* p = BytesAt(s, 1, 2);
        EXPECT_EQ(std::vector<Uint8>(p, p + c.written.size()), c.written);
        EXPECT_EQ(p[-1], 0xEE);  // the neighbour before is untouched
        EXPECT_EQ(ReadPixel(s, 1, 2), c.readBack);
        // (0, 0) was never written, so it reads back the fill pattern at the pixel's width: four
        // bytes of 0xEE at 32 bits, one at 8.
        EXPECT_EQ(ReadPixel(s, 0, 0), c.depth == 32 ? 0xEEEEEEEEu : c.depth == 24 ? 0xEEEEEEu
                                                   : c.depth == 16 ? 0xEEEEu : 0xEEu);
        SDL_FreeSurface(s);
    }
}

TEST(PixelAccessTest, ThreeBytePixelsAreLeastSignificantFirst) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 1, 24, 0, 0, 0, 0);
    // Pixel 2 of a 3-byte row starts at byte 6.
    Uint8* p = static_cast<Uint8*>(s->pixels) + 2 * 3;
    p[0] = 1;
    p[1] = 2;
    p[2] = 3;
    // Worked value: 1 + 512 + 196608 = 197121, which is 0x030201.
    EXPECT_EQ(ReadPixel(s, 2, 0), 1u + 2u * 256u + 3u * 65536u);
    SDL_FreeSurface(s);
}

// BytesPerPixel is patched to sizes that have no case. Reads must give 0 and writes must leave the
// 0xAB fill intact. The real size is restored before SDL_FreeSurface.
TEST(PixelAccessTest, UnsupportedPixelSizesReadZeroAndWriteNothing) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 32, 0, 0, 0, 0);
    std::memset(s->pixels, 0xAB, s->pitch * s->h);
    const Uint8 realSize = s->format->BytesPerPixel;
    for (Uint8 size : {Uint8(0), Uint8(5), Uint8(8)}) {
        s->format->BytesPerPixel = size;
        EXPECT_EQ(ReadPixel(s, 0, 1), 0u) << int(size);
        WritePixel(s, 0, 1, 0x12345678);
    }
    s->format->BytesPerPixel = realSize;
    const Uint8* bytes = static_cast<Uint8*>(s->pixels);
    for (int i = 0; i < s->pitch * s->h; ++i) ASSERT_EQ(bytes[i], 0xAB) << i;
    SDL_FreeSurface(s);
}

// Locked as every reader must: a keyed surface's pixels are run-length
// encoded from its first blit on.
std::vector<Uint32> AllPixels(SDL_Surface* s) {
    std::vector<Uint32> out;
    // SDL_MUSTLOCK is true only once the keyed surface has been encoded, so the lock and unlock
    // are paired under the same test.
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) out.push_back(ReadPixel(s, x, y));
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return out;
}

TEST_F(PixelsTest, ReplaceColourRepaintsOnlyTheExactMarker) {
    SDL_Surface* src = MakeDisplaySurface(3, 2);
    SetMagentaKey(src);
    // The two colours differ by one step of blue, which shows that only the exact marker value is
    // replaced.
    const Uint32 marker = Rgb(src, 255, 200, 120), nearMarker = Rgb(src, 255, 200, 121);
    const Uint32 magenta = Rgb(src, 255, 0, 255), blue = Rgb(src, 0, 0, 255);
    const Uint32 grid[2][3] = {{marker, nearMarker, magenta}, {magenta, marker, Rgb(src, 1, 2, 3)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) WritePixel(src, x, y, grid[y][x]);
    const std::vector<Uint32> before = AllPixels(src);
    std::vector<Uint32> expected;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) expected.push_back(grid[y][x] == marker ? blue : grid[y][x]);

    // The same copy from the tile as loaded and once a blit has encoded its runs.
    for (bool encoded : {false, true}) {
        SCOPED_TRACE(encoded ? "encoded" : "as loaded");
        // Blitting a keyed surface onto the screen RLE-encodes it. The ASSERT_EQ on SDL_MUSTLOCK
        // confirms that the second pass really differs from the first.
        if (encoded) BlitAt(src, 0, 0);
        ASSERT_EQ(SDL_MUSTLOCK(src), encoded);
        SDL_Surface* copy = ReplaceColour(src, blue);
        ASSERT_NE(copy, nullptr);
        // The result is a new surface. The check on src against before proves the source is left
        // as it was.
        ASSERT_NE(copy, src);
        EXPECT_EQ(AllPixels(copy), expected);
        EXPECT_EQ(AllPixels(src), before);
        // The key travels with the copy, run-length encoded too, so a
        // recoloured tile is still drawn with magenta transparent.
        EXPECT_EQ(copy->flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK), Uint32(SDL_SRCCOLORKEY | SDL_RLEACCELOK));
        EXPECT_EQ(copy->format->colorkey, magenta);
        SDL_FreeSurface(copy);
    }

    // Without marker pixels the copy is simply the converted image.
    SDL_FillRect(src, nullptr, nearMarker);
    SDL_Surface* copy = ReplaceColour(src, blue);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(AllPixels(copy), AllPixels(src));
    SDL_FreeSurface(copy);
    SDL_FreeSurface(src);
}

// In 5-6-5, 120 >> 3 and 121 >> 3 both give 15 and green 200 >> 2 gives 50, so the two source
// colours give equal values. The copy comes out 4 bytes per pixel, the screen's format.
TEST_F(PixelsTest, ReplaceColourComparesInTheSourceFormat) {
    // In 5-6-5 colour (255, 200, 121) maps to the marker's value, so it is repainted too.
    SDL_Surface* src = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
    WritePixel(src, 0, 0, SDL_MapRGB(src->format, 255, 200, 120));
    WritePixel(src, 1, 0, SDL_MapRGB(src->format, 255, 200, 121));
    WritePixel(src, 2, 0, SDL_MapRGB(src->format, 0, 200, 120));
    const Uint32 blue = Rgb(screen, 0, 0, 255);
    SDL_Surface* copy = ReplaceColour(src, blue);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->format->BytesPerPixel, 4);
    EXPECT_EQ(ReadPixel(copy, 0, 0), blue);
    EXPECT_EQ(ReadPixel(copy, 1, 0), blue);
    EXPECT_NE(ReadPixel(copy, 2, 0), blue);
    SDL_FreeSurface(copy);
    SDL_FreeSurface(src);
}

// Pixels of the given colour (cyan) move out of src into the shadow as black, and src gets magenta
// in their place. All other shadow pixels are magenta, so the key hides them, and the whole shadow
// carries surface alpha 128.
TEST_F(PixelsTest, MakeShadowSplitsTheKeyPixelsOut) {
    SDL_Surface* src = MakeDisplaySurface(3, 1);
    SetMagentaKey(src);
    const Uint32 cyan = Rgb(src, 0, 255, 255), red = Rgb(src, 255, 0, 0), magenta = Rgb(src, 255, 0, 255);
    WritePixel(src, 0, 0, cyan);
    WritePixel(src, 1, 0, red);
    WritePixel(src, 2, 0, magenta);

    SDL_Surface* shadow = MakeShadow(src, cyan);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(AllPixels(src), (std::vector<Uint32>{magenta, red, magenta}));
    EXPECT_EQ(AllPixels(shadow), (std::vector<Uint32>{Rgb(shadow, 0, 0, 0), magenta, magenta}));
    EXPECT_TRUE(shadow->flags & SDL_SRCALPHA);
    EXPECT_EQ(shadow->format->alpha, 128);

    // Drawn over white, the shadow darkens its one pixel by half and leaves the rest.
    SDL_FillRect(screen, nullptr, Rgb(screen, 255, 255, 255));
    // Black at alpha 128 over 255 gives about 255 * 127 / 255 = 127, hence the tolerance of 2.
    BlitAt(shadow, 0, 0);
    Uint8 r, g, b;
    SDL_GetRGB(ReadPixel(screen, 0, 0), screen->format, &r, &g, &b);
    EXPECT_NEAR(r, 127, 2);
    EXPECT_EQ(ReadPixel(screen, 1, 0), Rgb(screen, 255, 255, 255));
    SDL_FreeSurface(shadow);

    // A second call finds no key pixels left: an empty shadow, src unchanged.
    shadow = MakeShadow(src, cyan);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(AllPixels(src), (std::vector<Uint32>{magenta, red, magenta}));
    EXPECT_EQ(AllPixels(shadow), (std::vector<Uint32>{magenta, magenta, magenta}));
    SDL_FreeSurface(shadow);
    SDL_FreeSurface(src);
}

// The cyan pixel becomes a half-dark shadow, red is drawn over the shadow, and magenta stays
// transparent. Column 3 lies past the 3-pixel image and must keep the white background.
TEST_F(PixelsTest, DrawWithShadowPutsTheImageOverItsShadowOnTheScreen) {
    SDL_Surface* image = MakeDisplaySurface(3, 1);
    SetMagentaKey(image);
    WritePixel(image, 0, 0, Rgb(image, 0, 255, 255));
    WritePixel(image, 1, 0, Rgb(image, 255, 0, 0));
    WritePixel(image, 2, 0, Rgb(image, 255, 0, 255));
    const Uint32 white = Rgb(screen, 255, 255, 255);
    SDL_FillRect(screen, nullptr, white);

    EXPECT_EQ(DrawWithShadow(image), screen);
    Uint8 r, g, b;
    SDL_GetRGB(ReadPixel(screen, 0, 0), screen->format, &r, &g, &b);
    EXPECT_NEAR(r, 127, 2);
    EXPECT_NEAR(g, 127, 2);
    EXPECT_EQ(ReadPixel(screen, 1, 0), Rgb(screen, 255, 0, 0));
    EXPECT_EQ(ReadPixel(screen, 2, 0), white);
    EXPECT_EQ(ReadPixel(screen, 3, 0), white);
    SDL_FreeSurface(image);
}

}  // namespace
