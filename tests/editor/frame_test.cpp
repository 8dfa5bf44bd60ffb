// SPDX-License-Identifier: MIT
#include "editor/frame.h"

#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "drawing/map_drawing.h"
#include "editor/startup.h"
#include "gfx/font.h"
#include "tests/editor/view_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define FRAME_TEST_UNDER_ASAN 1
#endif

namespace {

// A font whose every glyph has its own pattern and advance, so two texts
// render alike only when they are the same text.
class PatternFont {
public:
    PatternFont() {
        std::string pattern = (std::filesystem::temp_directory_path() / "frametest.XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr) return;
        dir_ = buf.data();
        std::ofstream(dir_ + "/font.ini") << "256\n";
        std::vector<char> raw(256 * 256, 0);
        for (int code = 0; code < 256; ++code)
            for (int py = 2; py < 14; ++py)
                for (int px = 4; px < 12; ++px)
                    raw[size_t(((code / 16) * 16 + py) * 256 + (code % 16) * 16 + px)] =
                        char((code * 29 + px * 13 + py * 7) % 251 + 4);
        std::ofstream(dir_ + "/font.raw", std::ios::binary).write(raw.data(), std::streamsize(raw.size()));
        std::vector<char> advance(256);
        for (int code = 0; code < 256; ++code) advance[size_t(code)] = char(4 + code % 4);
        std::ofstream(dir_ + "/font.dat", std::ios::binary).write(advance.data(), 256);
    }
    ~PatternFont() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    const char* dir() const { return dir_.c_str(); }

private:
    std::string dir_;
};

class FrameTest : public MapViewFixture {
protected:
    void SetUp() override {
        MapViewFixture::SetUp();
        FlipRecorder::Install();
    }
    void TearDown() override {
        if (uiFont != nullptr) FreeFont(uiFont);
        uiFont = nullptr;
        MapViewFixture::TearDown();
    }
    void LoadPatternFont() {
        std::string error;
        uiFont = LoadFont(font_.dir(), 1, 1, 1, 1, &error);
        ASSERT_NE(uiFont, nullptr) << error;
    }

    // The pixels of the panel rows [top, top + height) across the screen.
    static std::vector<Uint32> Rows(int top, int height) {
        std::vector<Uint32> v;
        for (int y = top; y < top + height; ++y)
            for (int x = 0; x < screenWidth; ++x) v.push_back(Pixel(x, y));
        return v;
    }
    // The panel text rows as the font itself draws these lines on black.
    static std::vector<Uint32> Rendered(const std::vector<std::string>& lines) {
        ClearSurface(screen);
        for (size_t i = 0; i < lines.size(); ++i)
            PrintText(screen, uiFont, 0, HelpLine(int(i)), "%s", lines[i].c_str());
        return Rows(helpLine, helpLineCount * panelLineStep);
    }
    static bool SameRect(int x0, int y0, int w, int h, const std::vector<Uint32>& before) {
        size_t i = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (Pixel(x, y) != before[i++]) return false;
        return true;
    }
    static std::vector<Uint32> Snapshot(int x0, int y0, int w, int h) {
        std::vector<Uint32> v;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) v.push_back(Pixel(x, y));
        return v;
    }
    void Compose() {
        viewDrawn = false;
        DrawFrame(map);
    }

    PatternFont font_;
};

const std::vector<std::string> defaultLines = {
    "F1 - Change Height; F2 - Claim Land; F3 - Toggle Landing Sites",
    "Cursor at:0,0. Current Player:0. Current Brush:Altitude",
    "Current Map Dimension:64x64. Number of Players:32",
    "Press N to have a New Map, L to Load, S to Save or ESC to exit",
    "Press G to toggle grid, P to change Player.",
};

TEST_F(FrameTest, AnUpToDateScreenIsNeitherDrawnNorFlipped) {
    DrawFrame(map);
    ASSERT_EQ(FlipRecorder::flips, 1);
    EXPECT_FALSE(FlipRecorder::pointerShownAtFlip) << "the pointer must be hidden while composing";
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_TRUE(viewDrawn);

    FillScreen(Rgb{9, 9, 9});
    for (int i = 0; i < 3; ++i) DrawFrame(map);
    EXPECT_EQ(FlipRecorder::flips, 1);
    EXPECT_EQ(Pixel(400, 200), Colour(Rgb{9, 9, 9}));
    EXPECT_EQ(Pixel(10, 590), Colour(Rgb{9, 9, 9}));
}

TEST_F(FrameTest, EachMoveOrScrollCausesExactlyOneRedraw) {
    DrawFrame(map);
    cursor = CellPos{3, 5};
    cursorMoved = true;
    for (int i = 0; i < 3; ++i) DrawFrame(map);
    EXPECT_EQ(FlipRecorder::flips, 2);
    EXPECT_FALSE(cursorMoved);
    EXPECT_EQ(Probe(3, 5, cursorProbeX, cursorProbeY), Colour(cursorRgb));

    // The pointer resting in the right zone scrolls on every pass: the main
    // loop would record the nudged position; here it stays put.
    mouseX = 795;
    DrawFrame(map);
    EXPECT_EQ(FlipRecorder::flips, 3);
    EXPECT_EQ(viewX, 2);
    EXPECT_FALSE(viewScrolled);
    mouseX = 400;
    DrawFrame(map);
    EXPECT_EQ(FlipRecorder::flips, 3);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

TEST_F(FrameTest, PanelShowsTheFiveLinesAsTheFontDrawsThem) {
    LoadPatternFont();
    Compose();
    const std::vector<Uint32> panel = Rows(helpLine, helpLineCount * panelLineStep);
    EXPECT_TRUE(panel == Rendered(defaultLines));

    // The comparison tells texts apart: a different cursor renders otherwise.
    std::vector<std::string> other = defaultLines;
    other[1] = "Cursor at:0,1. Current Player:0. Current Brush:Altitude";
    EXPECT_FALSE(panel == Rendered(other));

    cursor = noCell;
    currentPlayer = 7;
    currentBrush = BrushLandingSites;
    InitMap(map, 100, 200, 12);
    Compose();
    std::vector<std::string> changed = defaultLines;
    changed[1] = "Cursor at:-1,-1. Current Player:7. Current Brush:Landing Sites";
    changed[2] = "Current Map Dimension:100x200. Number of Players:12";
    // A 200-row minimap reaches down beside the text; compare left of it.
    const std::vector<Uint32> composed = Rows(helpLine, helpLineCount * panelLineStep);
    const std::vector<Uint32> expected = Rendered(changed);
    for (int y = 0; y < helpLineCount * panelLineStep; ++y)
        for (int x = 0; x < minimapX; ++x)
            ASSERT_EQ(composed[size_t(y * screenWidth + x)], expected[size_t(y * screenWidth + x)])
                << x << "," << helpLine + y;

    // After a wrap the line shows the cursor's column inside the map.
    InitMap(map, 64, 64, 32);
    cursor = CellPos{-5, 1};
    viewX = -12;
    currentPlayer = 0;
    currentBrush = BrushAltitude;
    Compose();
    other = defaultLines;
    other[1] = "Cursor at:59,1. Current Player:0. Current Brush:Altitude";
    const std::vector<Uint32> wrapped = Rows(helpLine, helpLineCount * panelLineStep);
    EXPECT_TRUE(wrapped == Rendered(other));
}

TEST_F(FrameTest, ClearPanelBlackensOnlyThePanel) {
    FillScreen(Rgb{50, 60, 70});
    ClearPanel();
    for (int x : {0, screenWidth / 2, screenWidth - 1}) {
        EXPECT_EQ(Pixel(x, panelTop - 1), Colour(Rgb{50, 60, 70}));
        EXPECT_EQ(Pixel(x, panelTop), 0u);
        EXPECT_EQ(Pixel(x, screenHeight - 1), 0u);
    }
}

TEST_F(FrameTest, MinimapGivesEachCellATwoPixelBlock) {
    CellAt(10, 4).height = 1;
    CellAt(11, 5).height = 5;
    CellAt(12, 4).height = -3;
    ClearSurface(screen);
    DrawMinimap(map);
    const Uint32 green = Colour(Rgb{0, 255, 0}), blue = Colour(Rgb{0, 0, 255});
    EXPECT_EQ(Pixel(minimapX, minimapY), blue);
    EXPECT_EQ(Pixel(minimapX + 1, minimapY), blue);
    EXPECT_EQ(Pixel(minimapX + 2, minimapY + 1), blue);
    EXPECT_EQ(Pixel(minimapX + 3, minimapY + 1), blue);
    EXPECT_EQ(Pixel(minimapX + 2, minimapY), 0u);
    EXPECT_EQ(Pixel(minimapX, minimapY + 1), 0u);
    EXPECT_EQ(Pixel(minimapX + 20, minimapY + 4), green);
    EXPECT_EQ(Pixel(minimapX + 21, minimapY + 4), green);
    EXPECT_EQ(Pixel(minimapX + 22, minimapY + 5), green);
    EXPECT_EQ(Pixel(minimapX + 24, minimapY + 4), blue);
    EXPECT_EQ(Pixel(minimapX + 126, minimapY + 63), blue);  // (63, 63)
    EXPECT_EQ(Pixel(minimapX + 127, minimapY + 63), blue);
    int lit = 0, green_count = 0;
    for (int y = 390; y < 600; ++y)
        for (int x = 590; x < 800; ++x) {
            const Uint32 p = Pixel(x, y);
            if (p == 0) continue;
            ++lit;
            green_count += p == green;
            EXPECT_TRUE(x >= 600 && x <= 727 && y >= 400 && y <= 463) << x << "," << y;
        }
    EXPECT_EQ(lit, 2 * 2048);
    EXPECT_EQ(green_count, 4);
}

TEST_F(FrameTest, ViewportMarkerIsWholeOrSplitAtTheSeam) {
    viewX = 10;
    viewY = 4;
    ClearSurface(screen);
    DrawViewportMarker();
    for (const auto& [u, v] : {std::pair{0, 0}, std::pair{47, 23}, std::pair{20, 7}})
        EXPECT_EQ(Pixel(620 + u, 404 + v), MarkerPixel(u, v));
    EXPECT_EQ(Pixel(minimapX + 19, minimapY + 4), 0u);
    EXPECT_EQ(Pixel(minimapX + 68, minimapY + 4), 0u);

    viewX = -12;
    ClearSurface(screen);
    DrawViewportMarker();
    for (int v : {0, 23}) {
        for (int u = 0; u < 24; ++u) {
            EXPECT_EQ(Pixel(600 + u, 404 + v), MarkerPixel(24 + u, v)) << u;
            EXPECT_EQ(Pixel(704 + u, 404 + v), MarkerPixel(u, v)) << u;
        }
    }
    EXPECT_EQ(Pixel(minimapX + 24, minimapY + 4), 0u);
    EXPECT_EQ(Pixel(minimapX + 103, minimapY + 4), 0u);
    EXPECT_EQ(Pixel(minimapX + 128, minimapY + 4), 0u);

    viewX = 0;  // the first piece is the whole marker
    ClearSurface(screen);
    DrawViewportMarker();
    EXPECT_EQ(Pixel(minimapX + 47, minimapY + 4), MarkerPixel(47, 0));
    EXPECT_EQ(Pixel(minimapX + 127, minimapY + 4), 0u);
}

// The marker stands for the 24 view rows, also those a short map does not
// have: on 30 x 22 its last two rows lie below the minimap's last row.
TEST_F(FrameTest, MarkerOfAShortMapIsDrawnWhole) {
    InitMap(map, 30, 22, 2);
    viewY = 0;
    for (int x : {2, -8}) {  // whole, and split at the seam
        SCOPED_TRACE("viewX " + std::to_string(x));
        viewX = x;
        ClearSurface(screen);
        DrawViewportMarker();
        for (int v : {0, 21, 22, 23}) {
            for (int u = 0; u < 48; ++u) {
                // Marker column u stands for minimap column 2 * viewX + u, round the seam.
                const int column = ((2 * x + u) % 60 + 60) % 60;
                EXPECT_EQ(Pixel(minimapX + column, minimapY + v), MarkerPixel(u, v)) << u << "," << v;
            }
        }
        EXPECT_EQ(Pixel(minimapX + (2 * x + 48 + 60) % 60, minimapY + 22), 0u) << "only the marker's columns";
        EXPECT_EQ(Pixel(minimapX, minimapY + 24), 0u) << "nothing below the marker";
    }
}

TEST_F(FrameTest, LargeMapsGetAScaledMinimapInsideTheScreen) {
    struct Case {
        int width, height, scale;
    };
    const Case cases[] = {{100, 200, 1}, {102, 64, 2}, {64, 202, 2}, {256, 256, 3}, {256, 510, 3}, {32766, 4, 328}};
    for (const Case& c : cases) {
        InitMap(map, c.width, c.height, 2);
        EXPECT_EQ(MinimapScale(CurrentGrid()), c.scale) << c.width << "x" << c.height;
    }

    // The largest map drawn unscaled fills the box to the screen's last pixel.
    InitMap(map, 100, 200, 2);
    CellAt(99, 199).height = 1;
    ClearSurface(screen);
    DrawMinimap(map);
    EXPECT_EQ(Pixel(798, 599), Colour(Rgb{0, 255, 0}));
    EXPECT_EQ(Pixel(799, 599), Colour(Rgb{0, 255, 0}));
    EXPECT_EQ(Pixel(797, 599), 0u);
    EXPECT_EQ(Pixel(796, 598), Colour(Rgb{0, 0, 255}));  // (98, 198)

    InitMap(map, 256, 256, 2);
    CellAt(255, 255).height = 1;
    viewX = 100;
    viewY = 60;
    FillScreen(Rgb{9, 9, 9});
    DrawMinimap(map);
    DrawViewportMarker();
    const Uint32 sentinel = Colour(Rgb{9, 9, 9});
    int changed = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (Pixel(x, y) != sentinel) {
                ++changed;
                ASSERT_TRUE(x >= 600 && x < 600 + 171 && y >= 400 && y < 400 + 86) << x << "," << y;
            }
    EXPECT_EQ(changed, 171 * 86) << "every pixel of the scaled minimap holds a cell or the marker";
    EXPECT_EQ(Pixel(minimapX + 511 / 3, minimapY + 255 / 3), Colour(Rgb{0, 255, 0}));
    // The marker's corners at the scaled places of the view's corners; of the
    // marker pixels that share a minimap pixel the last drawn one shows.
    EXPECT_EQ(Pixel(minimapX + 200 / 3, minimapY + 60 / 3), MarkerPixel(0, 2));
    EXPECT_EQ(Pixel(minimapX + 247 / 3, minimapY + 83 / 3), MarkerPixel(47, 23));

    // Straddling the seam, the marker's left part goes to the right end.
    viewX = -12;
    FillScreen(Rgb{9, 9, 9});
    DrawViewportMarker();
    EXPECT_EQ(Pixel(minimapX, minimapY + 60 / 3), MarkerPixel(26, 2));
    EXPECT_EQ(Pixel(minimapX + 488 / 3, minimapY + 60 / 3), MarkerPixel(0, 2));
    EXPECT_EQ(Pixel(minimapX + 485 / 3, minimapY + 60 / 3), Colour(Rgb{9, 9, 9}));
}

TEST_F(FrameTest, GuiIsDrawnOverEverything) {
    CellAt(40, 30).height = 1;  // its minimap block is at (680, 430), clear of the marker
    Compose();
    EXPECT_EQ(Pixel(guiSpotX, guiSpotY), Colour(guiRgb));
    EXPECT_EQ(Pixel(guiPanelSpotX, guiPanelSpotY), Colour(guiRgb));
    EXPECT_EQ(Pixel(guiSpotX + 1, guiSpotY), Colour(TerrainRgb(3)));  // magenta lets the map through
    EXPECT_EQ(Pixel(minimapX + 80, minimapY + 30), Colour(Rgb{0, 255, 0}));
    EXPECT_EQ(Pixel(minimapX + 20, minimapY + 10), MarkerPixel(20, 10));
    // The panel covers the overhang of the last row of tiles.
    EXPECT_EQ(Pixel(64, 400), 0u);
}

TEST_F(FrameTest, RepeatedRedrawsKeepMemoryUse) {
    LoadPatternFont();
    showGrid = true;
    for (Cell& c : map.cells) c = Cell(2, 5, true);
    Compose();
    Compose();
#ifdef FRAME_TEST_UNDER_ASAN
    for (int i = 0; i < 30; ++i) Compose();
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#else
    // Allocator bookkeeping may move a little; a leak of even the smallest
    // block per frame would add at least 30 x 32 bytes.
    const long before = long(mallinfo2().uordblks);
    for (int i = 0; i < 30; ++i) Compose();
    EXPECT_LE(long(mallinfo2().uordblks) - before, 512);
#endif
    EXPECT_EQ(FlipRecorder::flips, 32);
}

// Markers recoloured once and kept give the very frame that recolouring
// every marker at every draw gives, with the generated artwork.
TEST(MarkerCache, FramesAreTheSameBytesAsWithMarkersRecolouredEachDraw) {
    OpenHeadlessScreen();
    if (testing::Test::HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(LoadArtwork(MAPEDITOR_ASSET_DIR, error)) << error;
    LoadPlayerColours(MAPEDITOR_ASSET_DIR);
    SDL_FreeSurface(introImage);
    introImage = nullptr;
    Map map;
    ResetEditorState(map);
    FlipScreen = [](SDL_Surface*) { return 0; };
    // Every owner 0 .. 40 (past the colour table too) in view, landing sites
    // on owned and unowned cells, every height, the grid and the cursor.
    for (size_t i = 0; i < map.cells.size(); ++i)
        map.cells[i] = Cell(int16_t(int(i % 9) - 3), int16_t(i % 41), i % 3 != 0);
    showGrid = true;
    cursor = CellPos{6, 4};
    const size_t bytes = size_t(screen->pitch) * screen->h;
    auto frame = [&] {
        viewDrawn = false;
        DrawFrame(map);
        const auto* pixels = static_cast<const uint8_t*>(screen->pixels);
        return std::vector<uint8_t>(pixels, pixels + bytes);
    };
    for (const CellPos origin : {CellPos{0, 0}, CellPos{-12, 20}}) {
        viewX = origin.x;
        viewY = origin.y;
        cacheMarkers = false;
        const std::vector<uint8_t> eachDraw = frame();
        cacheMarkers = true;
        EXPECT_TRUE(frame() == eachDraw) << "the frame that fills the cache";
        EXPECT_TRUE(frame() == eachDraw) << "a frame from the cache";
    }
    FreeArtwork();
    FlipScreen = SDL_Flip;
    SDL_Quit();
}

}  // namespace
