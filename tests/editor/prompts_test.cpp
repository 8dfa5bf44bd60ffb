// SPDX-License-Identifier: MIT
#include "editor/prompts.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "gfx/pixels.h"
#include "gfx/surface.h"
#include "tests/editor/headless_screen.h"

namespace {

// A font with every advance 8 on a 256-pixel sheet: each character's strip is
// 10 wide and starts 4 columns into its cell. Typed characters light the first
// 8 strip columns; the caret lights strip column 4 only.
constexpr int promptAdvance = 8;

// Writes a font folder: font.ini with the sheet size, font.raw as one byte per pixel on a 16 × 16
// grid of 16-pixel cells, and font.dat with one advance byte per code. Code c occupies cell row c
// / 16 and column c % 16, so code 17 starts at byte 16·256 + 16. Every code but '|' lights cell
// columns 4..11, and '|' lights column 8 alone.
void WritePromptFont(const std::string& dir) {
    const int size = 256, cell = 16;
    std::vector<char> raw(size * size, 0);
    auto lightCell = [&](int code, int fromCol, int toCol) {
        for (int y = 0; y < cell; ++y)
            for (int x = fromCol; x <= toCol; ++x)
                raw[(code / 16 * cell + y) * size + code % 16 * cell + x] = char(255);
    };
    for (int code = 0; code < 256; ++code)
        if (code != '|') lightCell(code, 4, 11);
    lightCell('|', 8, 8);
    std::ofstream(dir + "/font.ini") << size << "\n";
    std::ofstream(dir + "/font.raw", std::ios::binary).write(raw.data(), raw.size());
    std::ofstream(dir + "/font.dat", std::ios::binary) << std::string(256, char(promptAdvance));
}

// Each test gets a headless screen and a freshly written font in its own temporary folder.
// TearDown frees the font, deletes the folder and shuts SDL down, so no state carries over between
// tests.
class PromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenHeadlessScreen();
        // A failed screen leaves nothing to draw the font onto, so SetUp stops there.
        if (HasFatalFailure()) return;
        // mkdtemp rewrites the trailing XXXXXX in place, so pattern holds the new folder's path
        // afterwards.
        char pattern[] = "/tmp/promptfont.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fontDir = pattern;
        WritePromptFont(fontDir);
        std::string error;
        font = LoadFont(fontDir.c_str(), 1, 1, 1, 1, &error);
        ASSERT_NE(font, nullptr) << error;
    }
    void TearDown() override {
        if (font) FreeFont(font);
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown.
        if (!fontDir.empty()) std::filesystem::remove_all(fontDir, ec);
        SDL_Quit();
    }

    // SDL_PushEvent returns 0 on success; a full queue fails the test here.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 0); }
    static void PushKey(SDLKey sym, SDLMod mod = KMOD_NONE, Uint16 unicode = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.keysym.unicode = unicode;
        Push(e);
    }
    // Only a button-down gets a button number, the left one; other types are pushed bare.
    static void PushType(Uint8 type) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEBUTTONDOWN) e.button.button = SDL_BUTTON_LEFT;
        Push(e);
    }
    // SDL_PEEKEVENT looks without removing, so the check does not change the queue.
    static bool QueueEmpty() {
        SDL_Event e;
        return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) == 0;
    }
    // Reads the pixel through the screen's format, so the check holds whatever the pixel layout.
    static bool Lit(int x, int y) {
        Uint8 r, g, b;
        SDL_GetRGB(ReadPixel(screen, x, y), screen->format, &r, &g, &b);
        return r > 240 && g > 240 && b > 240;
    }

    std::string fontDir;
    Font* font = nullptr;
};

TEST_F(PromptTest, StoresKeySymbolsOnly) {
    struct Case {
        const char* what;
        std::vector<SDLKey> keys;  // Return is pushed after them
        std::string want;
    } cases[] = {
        {"digits and letters", {SDLK_1, SDLK_0, SDLK_z, SDLK_a, SDLK_9}, "10za9"},
        {"period", {SDLK_m, SDLK_PERIOD, SDLK_m, SDLK_a, SDLK_p}, "m.map"},
        {"Return on an empty field", {}, ""},
        {"keypad digits, minus, slash, underscore ignored",
         {SDLK_KP1, SDLK_a, SDLK_KP0, SDLK_MINUS, SDLK_SLASH, SDLK_BACKSLASH, SDLK_UNDERSCORE,
          SDLK_KP_PERIOD, SDLK_KP_ENTER, SDLK_SPACE, SDLK_b},
         "ab"},
        {"Backspace, Delete and Escape do nothing",
         {SDLK_a, SDLK_b, SDLK_BACKSPACE, SDLK_DELETE, SDLK_ESCAPE, SDLK_c}, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (SDLKey k : c.keys) PushKey(k);
        PushKey(SDLK_RETURN);
        char text[64];
        // Filling with 'X' makes a missing terminator show up as trailing Xs in the result.
        std::memset(text, 'X', sizeof text);
        ReadLine(screen, font, 0, promptLine, text, sizeof text);
        EXPECT_EQ(std::string(text), c.want);
        // Return must not be left behind for the next case.
        EXPECT_TRUE(QueueEmpty());
    }
}

// The unicode values carry capitals, yet "map" is stored: the key symbol decides, and the lone
// Shift and Caps Lock presses add nothing.
TEST_F(PromptTest, ShiftGivesLowerCase) {
    PushKey(SDLK_LSHIFT, KMOD_LSHIFT);
    PushKey(SDLK_m, KMOD_LSHIFT, 'M');
    PushKey(SDLK_a, SDLMod(KMOD_LSHIFT | KMOD_CAPS), 'a');
    PushKey(SDLK_CAPSLOCK, KMOD_CAPS);
    PushKey(SDLK_p, KMOD_CAPS, 'P');
    PushKey(SDLK_RETURN);
    char text[16];
    ReadLine(screen, font, 0, promptLine, text, sizeof text);
    EXPECT_STREQ(text, "map");
}

// Neither Return ends the field while keys remain queued: all three letters land in one field. The
// click and the quit request are removed instead of being left for the main loop.
TEST_F(PromptTest, KeysQueuedAfterReturnAreStillTakenAndOtherEventsConsumed) {
    PushKey(SDLK_a);
    PushType(SDL_MOUSEBUTTONDOWN);
    PushKey(SDLK_RETURN);
    PushType(SDL_QUIT);
    PushKey(SDLK_b);
    PushKey(SDLK_RETURN);
    PushKey(SDLK_c);
    char text[16];
    ReadLine(screen, font, 0, promptLine, text, sizeof text);
    EXPECT_STREQ(text, "abc");
    EXPECT_TRUE(QueueEmpty());  // the quit request and the click are gone
}

TEST_F(PromptTest, NeverWritesPastTheBuffer) {
    // Buffer sizes 0..5 sit inside a guarded array; size n takes n - 2 characters.
    for (size_t size = 0; size <= 5; ++size) {
        SCOPED_TRACE(size);
        for (SDLKey k : {SDLK_a, SDLK_b, SDLK_c, SDLK_d, SDLK_e, SDLK_f}) PushKey(k);
        PushKey(SDLK_RETURN);
        // Four guard bytes before the field, and the bytes from size up to 11 after it, must stay
        // '#'. For example, size 5 keeps "abc" and size 2 keeps "".
        char guarded[16];
        std::memset(guarded, '#', sizeof guarded);
        char* text = guarded + 4;
        ReadLine(screen, font, 0, promptLine, text, size);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(guarded[i], '#');
        for (size_t i = size; i < 12; ++i) EXPECT_EQ(text[i], '#') << i;
        // Size 0 has no room even for a terminator, so only the guards are checked.
        if (size >= 1) {
            EXPECT_EQ(std::string(text), std::string("abcdef").substr(0, size >= 2 ? size - 2 : 0));
        }
        EXPECT_TRUE(QueueEmpty());
    }
    // The editor's number field: 16 bytes, 14 characters.
    for (int i = 0; i < 20; ++i) PushKey(SDLK_7);
    // The twenty 7s overrun the 14 places, and the surplus is dropped rather than written.
    PushKey(SDLK_RETURN);
    char number[16];
    ReadLine(screen, font, 0, promptLine, number, sizeof number);
    EXPECT_STREQ(number, "77777777777777");
}

TEST_F(PromptTest, FieldShowsTextWithCaretAfterIt) {
    const int x = 30, y = 500;
    const Uint32 red = SDL_MapRGB(screen->format, 255, 0, 0);
    // The red fill marks every pixel that ReadLine leaves alone.
    SDL_FillRect(screen, nullptr, red);
    PushKey(SDLK_a);
    PushKey(SDLK_b);
    PushKey(SDLK_RETURN);
    char text[16];
    ReadLine(screen, font, x, y, text, sizeof text);
    ASSERT_STREQ(text, "ab");

    // "ab|" measures 24: that much is cleared, 16 rows high.
    for (int row : {y, y + 8, y + 15}) {
        for (int dx = 0; dx < 24; ++dx) {
            // Each character lights 8 columns and advances 8, so "ab" lights dx 0..15 without a
            // gap. The caret's single column falls at 2·8 + 4 = 20, inside the third advance.
            const bool glyph = dx < 16;
            const bool caret = dx == 2 * promptAdvance + 4;
            if (glyph || caret)
                EXPECT_TRUE(Lit(x + dx, row)) << dx;
            else
                EXPECT_EQ(ReadPixel(screen, x + dx, row), 0u) << dx;
        }
        // The cleared box starts exactly at x and ends at x + 24, with red on both sides.
        EXPECT_EQ(ReadPixel(screen, x + 24, row), red);
        EXPECT_EQ(ReadPixel(screen, x - 1, row), red);
    }
    // The rows just below and just above the 16-row box stay red.
    EXPECT_EQ(ReadPixel(screen, x + 5, y + 16), red);
    EXPECT_EQ(ReadPixel(screen, x + 5, y - 1), red);
}

// The motion does not end the wait; Escape does, and the later 'a' is consumed with it. A button
// ends the wait the same way and takes the quit request along.
TEST_F(PromptTest, WaitForInputEndsOnAnyKeyOrButton) {
    PushType(SDL_MOUSEMOTION);
    PushKey(SDLK_ESCAPE);
    PushKey(SDLK_a);
    WaitForInput();
    EXPECT_TRUE(QueueEmpty());

    PushType(SDL_MOUSEBUTTONDOWN);
    PushType(SDL_QUIT);
    WaitForInput();
    EXPECT_TRUE(QueueEmpty());
}

// Letters and clicks are passed over; Escape or a quit request ends the wait, and whatever follows
// it in the queue is consumed.
TEST_F(PromptTest, WaitForQuitEndsOnEscapeOrAQuitRequest) {
    PushKey(SDLK_a);
    PushKey(SDLK_ESCAPE);
    WaitForQuit();
    EXPECT_TRUE(QueueEmpty());

    PushType(SDL_MOUSEBUTTONDOWN);
    PushType(SDL_QUIT);
    WaitForQuit();
    EXPECT_TRUE(QueueEmpty());
}

// Events handed to a wait one batch per pass: after each pass has drained
// the queue, the next batch is pushed.
struct PassScript {
    // Batches still to deliver, indexed by passes.
    static inline std::vector<std::vector<SDL_Event>> batches;
    // Number of times the hook has run, which equals the number of passes the wait made.
    static inline size_t passes = 0;
    static void NextBatch() {
        if (passes < batches.size()) {
            for (SDL_Event e : batches[passes]) SDL_PushEvent(&e);
        }
        ++passes;
    }
    // Runs `wait` with the first batch queued and the rest to come.
    static size_t Run(std::vector<std::vector<SDL_Event>> script, void (*wait)()) {
        batches = std::move(script);
        passes = 0;
        NextBatch();
        passes = 0;
        batches.erase(batches.begin());
        // The waits call AfterWaitPass after each pass. It is cleared afterwards so later tests
        // run without it.
        AfterWaitPass = NextBatch;
        wait();
        AfterWaitPass = nullptr;
        return passes;
    }
};

// Builds the same event as PushKey but without modifiers or unicode, and returns it for a script
// instead of pushing it.
SDL_Event Key(SDLKey sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event OfType(Uint8 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

TEST_F(PromptTest, WaitsGoOnThroughWhatDoesNotEndThem) {
    // Each wait keeps draining pass after pass, ending only after the pass
    // that brought its event, with the rest of that pass consumed too.
    const size_t quitPasses = PassScript::Run(
        {{Key(SDLK_a), OfType(SDL_MOUSEBUTTONDOWN)}, {OfType(SDL_MOUSEBUTTONUP)}, {}, {Key(SDLK_ESCAPE), Key(SDLK_b)}},
        WaitForQuit);
    EXPECT_EQ(quitPasses, 4u);
    EXPECT_TRUE(QueueEmpty());

    const size_t inputPasses = PassScript::Run(
        {{OfType(SDL_MOUSEMOTION), OfType(SDL_MOUSEBUTTONUP)}, {OfType(SDL_KEYUP)}, {Key(SDLK_LSHIFT), OfType(SDL_QUIT)}},
        WaitForInput);
    // Key-up, button-up and motion are passed over. The Shift key-down in the third pass ends the
    // wait, and the quit request is consumed with it.
    EXPECT_EQ(inputPasses, 3u);
    EXPECT_TRUE(QueueEmpty());
}

}  // namespace
