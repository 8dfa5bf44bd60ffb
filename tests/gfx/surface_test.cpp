// SPDX-License-Identifier: MIT
#include "gfx/surface.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>

#include "tests/gfx/gfx_fixture.h"

namespace {

// Sets or removes environment variables for one scope, then puts them back.
class EnvironmentScope {
public:
    // Only the first Set of a name records its prior value, so several Sets in one scope still
    // restore what was there before the scope began. A null value unsets the variable.
    void Set(const char* name, const char* value) {
        if (saved_.count(name) == 0) {
            const char* before = std::getenv(name);
            saved_[name] = before ? std::optional<std::string>(before) : std::nullopt;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Each recorded name is put back: a saved value is set again, and an absent one (nullopt) is
    // unset.
    ~EnvironmentScope() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// What a call writes to standard output (where a text-mode driver draws).
template <class Call>
std::string StandardOutputOf(Call call) {
    // Flushing before the redirect keeps earlier buffered output out of the capture. dup keeps the
    // real stdout so it can be put back afterwards.
    std::fflush(stdout);
    std::FILE* capture = std::tmpfile();
    const int kept = dup(1);
    dup2(fileno(capture), 1);
    call();
    // This second flush pushes anything the call buffered into the capture file before fd 1 is
    // restored.
    std::fflush(stdout);
    dup2(kept, 1);
    close(kept);
    // The write position is at the end, so the file must be rewound before it is read back.
    std::rewind(capture);
    std::string text;
    for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) text += char(c);
    std::fclose(capture);
    return text;
}

// Where no display is, SDL 1.2 falls back to drawing into the terminal: that
// is no video mode unless SDL_VIDEODRIVER asks for it, and the terminal is
// left alone either way the fallback is refused.
TEST(StartVideoTest, TextModeDriverOnlyWhenAskedFor) {
    // A writable /dev/fb0 lets SDL pick a framebuffer mode, which would defeat the refusal cases.
    if (access("/dev/fb0", W_OK) == 0) GTEST_SKIP() << "SDL would take the framebuffer console here";
    const std::string refused = "Unable to set 800x600 video: no graphical display, only SDL's text-mode driver caca";
    struct Case {
        const char* driver;      // SDL_VIDEODRIVER, null for unset
        const char* cacaOutput;  // CACA_DRIVER, null for unset
        bool started;
        std::string error;
    } cases[] = {
        {nullptr, nullptr, false, refused},
        {nullptr, "ncurses", false, refused},
        {"caca", "null", true, ""},
    };
    for (const Case& c : cases) {
        // Each case needs video shut down, and screen is nulled so that EnsureScreen in a later
        // test starts the mode anew.
        SDL_Quit();  // from a clean start, whatever ran before in this process
        screen = nullptr;
        // The scope sits inside the loop, so each case's variables are restored before the next
        // case runs.
        EnvironmentScope environment;
        // Removing DISPLAY leaves no X display, which forces the fallback question.
        environment.Set("DISPLAY", nullptr);
        environment.Set("SDL_VIDEODRIVER", c.driver);
        environment.Set("CACA_DRIVER", c.cacaOutput);
        std::string error;
        bool started = false;
        const std::string written =
            StandardOutputOf([&] { started = StartVideo(800, 600, 32, SDL_SWSURFACE, error); });
        const std::string label = std::string(c.driver ? c.driver : "no driver") + ", CACA_DRIVER " +
                                  (c.cacaOutput ? c.cacaOutput : "unset");
        EXPECT_EQ(started, c.started) << label;
        EXPECT_EQ(error, c.error) << label;
        // Even the started caca case, with CACA_DRIVER null, must write nothing to the terminal.
        EXPECT_EQ(written.size(), 0u) << label << ", wrote " << testing::PrintToString(written.substr(0, 60));
        const char* cacaAfter = std::getenv("CACA_DRIVER");
        // StartVideo must leave CACA_DRIVER as the case set it, whether or not it started.
        EXPECT_EQ(cacaAfter ? std::string(cacaAfter) : "unset", c.cacaOutput ? c.cacaOutput : "unset") << label;
        SDL_Quit();
        screen = nullptr;
    }
}

class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureScreen(); }
};

// Each field keeps its low 16 bits. For example, 32768 becomes -32768 as Sint16, 65536 becomes
// width 0, -32769 becomes 32767, 65539 becomes 3, and -1 becomes height 65535.
TEST(MakeRectTest, KeepsLowSixteenBits) {
    struct Case {
        int x, y, w, h;
        Sint16 ex, ey;
        Uint16 ew, eh;
    } cases[] = {
        {10, 20, 30, 40, 10, 20, 30, 40},
        {-5, -7, 0, 1, -5, -7, 0, 1},
        {32768, 32767, 65536, 65535, -32768, 32767, 0, 65535},
        {-32769, 65536 + 3, 65537, -1, 32767, 3, 1, 65535},
    };
    for (const Case& c : cases) {
        SDL_Rect r = MakeRect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(r.x, c.ex) << c.x;
        EXPECT_EQ(r.y, c.ey) << c.y;
        EXPECT_EQ(r.w, c.ew) << c.w;
        EXPECT_EQ(r.h, c.eh) << c.h;
    }
}

TEST_F(SurfaceTest, ClearRectFillsOnlyThePartInside) {
    SDL_Surface* s = MakeDisplaySurface(10, 10);
    ASSERT_NE(s, nullptr);
    const Uint32 white = Rgb(s, 255, 255, 255);
    SDL_FillRect(s, nullptr, white);

    // (-3, 5, 6, 10) clipped to the 10 x 10 surface covers columns 0..2 of rows 5..9.
    ClearRect(s, MakeRect(-3, 5, 6, 10));  // left 3 columns of the bottom half
    ClearRect(s, MakeRect(20, 20, 5, 5));  // wholly outside
    ClearRect(s, MakeRect(-8, -8, 5, 5));  // wholly outside, negative side
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(ReadPixel(s, x, y), (x < 3 && y >= 5) ? 0u : white) << x << "," << y;

    ClearSurface(s);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(ReadPixel(s, x, y), 0u);
    SDL_FreeSurface(s);
}

// A 4 x 4 source whose every pixel has its own colour.
SDL_Surface* NumberedSource() {
    // Each pixel gets colour (10 + x, 20 + y, 200), so a pixel copied from the wrong place shows
    // up.
    SDL_Surface* s = MakeDisplaySurface(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) WritePixel(s, x, y, Rgb(s, 10 + x, 20 + y, 200));
    return s;
}

TEST_F(SurfaceTest, BlitAtNegativePositionDrawsOnlyTheVisiblePart) {
    SDL_Surface* src = NumberedSource();
    ClearSurface(screen);
    // Screen (x, y) must show src (x + 2, y + 1). Only x < 2 and y < 3 fall inside the 4 x 4
    // source, and the rest stays cleared.
    BlitAt(src, -2, -1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            Uint32 want = (x < 2 && y < 3) ? ReadPixel(src, x + 2, y + 1) : 0u;
            EXPECT_EQ(ReadPixel(screen, x, y), want) << x << "," << y;
        }
    SDL_FreeSurface(src);
}

TEST_F(SurfaceTest, BlitPartPastTheSourceEdgeDrawsOnlyWhatTheSourceHas) {
    SDL_Surface* src = NumberedSource();
    ClearSurface(screen);
    // The expected values read the arguments as screen (100, 50), size 10 x 10, from source (1,
    // 2). The frame from 98 to 111 also proves that nothing lands outside.
    BlitPart(src, 100, 50, 10, 10, 1, 2);  // only columns 1..3 and rows 2..3 exist
    for (int y = 48; y < 62; ++y)
        for (int x = 98; x < 112; ++x) {
            int sx = x - 100 + 1, sy = y - 50 + 2;
            bool inside = x >= 100 && y >= 50 && sx < 4 && sy < 4;
            EXPECT_EQ(ReadPixel(screen, x, y), inside ? ReadPixel(src, sx, sy) : 0u)
                << x << "," << y;
        }
    SDL_FreeSurface(src);
}

TEST_F(SurfaceTest, MagentaIsOpaqueUntilKeyed) {
    SDL_Surface* src = MakeDisplaySurface(2, 1);
    const Uint32 magenta = Rgb(src, 255, 0, 255), red = Rgb(src, 255, 0, 0);
    WritePixel(src, 0, 0, magenta);
    WritePixel(src, 1, 0, red);
    const Uint32 green = Rgb(screen, 0, 255, 0);

    SDL_FillRect(screen, nullptr, green);
    BlitAt(src, 5, 5);
    // Without a key, magenta is copied like any other colour.
    EXPECT_EQ(ReadPixel(screen, 5, 5), magenta);
    EXPECT_EQ(ReadPixel(screen, 6, 5), red);

    SetMagentaKey(src);
    // SetMagentaKey must set both the colour key and the RLE request, with magenta as the key
    // value.
    EXPECT_EQ(src->flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK), Uint32(SDL_SRCCOLORKEY | SDL_RLEACCELOK));
    EXPECT_EQ(src->format->colorkey, magenta);
    SDL_FillRect(screen, nullptr, green);
    BlitAt(src, 5, 5);
    EXPECT_EQ(ReadPixel(screen, 5, 5), green);
    EXPECT_EQ(ReadPixel(screen, 6, 5), red);

    // Run-length encoded by that blit: its pixels are there only while locked,
    // and they are the ones written, the key's too.
    ASSERT_TRUE(SDL_MUSTLOCK(src));
    // Locking an encoded surface exposes its decoded pixels for reading and writing.
    ASSERT_EQ(SDL_LockSurface(src), 0);
    EXPECT_EQ(ReadPixel(src, 0, 0), magenta);
    EXPECT_EQ(ReadPixel(src, 1, 0), red);
    WritePixel(src, 0, 0, red);
    SDL_UnlockSurface(src);
    SDL_FillRect(screen, nullptr, green);
    BlitAt(src, 5, 5);
    EXPECT_EQ(ReadPixel(screen, 5, 5), red) << "a pixel written under the lock is encoded anew";
    SDL_FreeSurface(src);
}

// The software screen never needs locking, so LockScreen must not go through SDL_LockSurface,
// whose locked count would rise with each call.
TEST_F(SurfaceTest, SoftwareScreenNeedsNoLock) {
    EXPECT_FALSE(SDL_MUSTLOCK(screen));
    LockScreen();
    LockScreen();
    EXPECT_EQ(screen->locked, 0);  // SDL_LockSurface would have counted
    UnlockScreen();
    UnlockScreen();
    EXPECT_EQ(screen->locked, 0);
}

TEST_F(SurfaceTest, LoadPictureConvertsToTheDisplayFormat) {
    ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    // A 24-bit BMP is saved and then loaded, so the loaded picture must be converted to the
    // screen's 32-bit layout. (1, 2, 3) survives exactly.
    SDL_Surface* src = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 2, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    SDL_FillRect(src, nullptr, SDL_MapRGB(src->format, 1, 2, 3));
    const std::string bmp = dir.path() + "/pic.bmp";
    ASSERT_EQ(SDL_SaveBMP(src, bmp.c_str()), 0);
    SDL_FreeSurface(src);

    SDL_Surface* pic = LoadPicture(bmp.c_str());
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->w, 3);
    EXPECT_EQ(pic->h, 2);
    EXPECT_EQ(pic->format->BitsPerPixel, screen->format->BitsPerPixel);
    EXPECT_EQ(pic->format->Rmask, screen->format->Rmask);
    EXPECT_EQ(ReadPixel(pic, 2, 1), Rgb(screen, 1, 2, 3));
    SDL_FreeSurface(pic);

    // A missing file and bytes that are not an image both give null.
    EXPECT_EQ(LoadPicture((dir.path() + "/missing.png").c_str()), nullptr);
    dir.Write("junk.png", std::string("not a picture at all"));
    EXPECT_EQ(LoadPicture((dir.path() + "/junk.png").c_str()), nullptr);
}

TEST_F(SurfaceTest, CreateRGBASurfaceLaysBytesOutRedGreenBlueAlpha) {
    SDL_Surface* s = CreateRGBASurface(2, 2, 32);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format->BytesPerPixel, 4);
    WritePixel(s, 1, 1, SDL_MapRGBA(s->format, 10, 20, 30, 40));
    // Row 1 starts at pitch, and pixel 1 is 4 bytes on. The bytes must run red, green, blue, alpha
    // in memory.
    const Uint8* p = static_cast<Uint8*>(s->pixels) + s->pitch + 4;
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 30);
    EXPECT_EQ(p[3], 40);
    SDL_FreeSurface(s);
}

}  // namespace
