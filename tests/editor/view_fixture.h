// SPDX-License-Identifier: MIT
// A headless screen with hand-made artwork for the map view tests. Every
// tile paints its own colour into a small patch of its diamond, so a single
// pixel tells which tile was drawn where.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "drawing/map_drawing.h"
#include "editor/editor_state.h"
#include "editor/frame.h"
#include "editor/view.h"
#include "gfx/pixels.h"
#include "gfx/surface.h"
#include "map/map_model.h"
#include "tests/editor/headless_screen.h"

namespace {

struct Rgb {
    Uint8 r, g, b;
};

// Patches inside a tile, relative to its top-left corner. They lie well
// inside the 64 x 32 diamond, so neighbouring tiles never touch them.
constexpr int terrainProbeX = 32, terrainProbeY = 16;
constexpr int territoryProbeX = 32, territoryProbeY = 5;
constexpr int landingProbeX = 32, landingProbeY = 25;
constexpr int gridProbeX = 10, gridProbeY = 16;
constexpr int cursorProbeX = 52, cursorProbeY = 16;

inline Rgb TerrainRgb(int tile) { return Rgb{Uint8(20 + 20 * tile), 60, 90}; }
constexpr Rgb borderRgb{230, 230, 30};
constexpr Rgb cursorRgb{250, 10, 10};
constexpr Rgb gridRgb{40, 200, 40};
constexpr Rgb guiRgb{1, 2, 3};
inline Rgb PlayerRgb(int id) { return Rgb{Uint8(3 + 7 * id), Uint8(100 + id), Uint8(200 - id)}; }
constexpr Rgb markerRgb{255, 200, 120};

// Screen pixels where the synthetic GUI picture is opaque.
constexpr int guiSpotX = 100, guiSpotY = 100;
constexpr int guiPanelSpotX = 610, guiPanelSpotY = 410;

inline bool InTileDiamond(int x, int y) {
    const int h = (x - 32) / 2;
    const int dy = y - 16;
    return std::abs(h) + std::abs(dy) < 16;
}

class MapViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        OpenHeadlessScreen();
        if (HasFatalFailure()) return;

        for (int i = 0; i <= 8; ++i) terrainTiles[i] = MakeTile(TerrainRgb(i), WholeDiamond);
        terrainTiles[borderTile] = MakeTile(borderRgb, WholeDiamond);
        terrainTiles[cursorTile] = MakeTile(cursorRgb, CursorPatch);
        terrainTiles[territoryTile] = MakeTile(markerRgb, TerritoryPatch);
        terrainTiles[gridTile] = MakeTile(gridRgb, GridPatch);
        terrainTiles[landingSiteTile] = MakeTile(markerRgb, LandingPatch);

        // The marker image encodes each of its pixels' own coordinates.
        posrectImage = MakeSurface(48, 24);
        for (int v = 0; v < 24; ++v)
            for (int u = 0; u < 48; ++u) WritePixel(posrectImage, u, v, MarkerPixel(posrectImage, u, v));
        SetMagentaKey(posrectImage);

        guiImage = MakeSurface(800, 600);
        SDL_FillRect(guiImage, nullptr, SDL_MapRGB(guiImage->format, 255, 0, 255));
        WritePixel(guiImage, guiSpotX, guiSpotY, Colour(guiRgb));
        WritePixel(guiImage, guiPanelSpotX, guiPanelSpotY, Colour(guiRgb));
        SetMagentaKey(guiImage);

        for (int i = 0; i < playerColourCount; ++i) {
            const Rgb c = PlayerRgb(i);
            playerColours[i][0] = c.r;
            playerColours[i][1] = c.g;
            playerColours[i][2] = c.b;
        }
        uiFont = nullptr;
        ResetEditorState(map);
    }

    void TearDown() override {
        ReleaseMarkers(markerCache);
        for (SDL_Surface*& tile : terrainTiles) {
            SDL_FreeSurface(tile);
            tile = nullptr;
        }
        SDL_FreeSurface(posrectImage);
        SDL_FreeSurface(guiImage);
        posrectImage = guiImage = nullptr;
        FlipScreen = SDL_Flip;
        SDL_Quit();
        screen = nullptr;
    }

    static Uint32 Colour(Rgb c) { return SDL_MapRGB(screen->format, c.r, c.g, c.b); }
    static Uint32 Pixel(int x, int y) { return ReadPixel(screen, x, y); }
    static Uint32 MarkerPixel(SDL_Surface* s, int u, int v) {
        return SDL_MapRGB(s->format, Uint8(u * 5), Uint8(v * 10), 77);
    }
    static Uint32 MarkerPixel(int u, int v) { return MarkerPixel(screen, u, v); }

    // The screen pixel at a probe of the tile of view position (x, y).
    static Uint32 Probe(int x, int y, int probeX, int probeY) {
        return Pixel(TileCornerX(x) + probeX, TileCornerY(y) + probeY);
    }

    static void FillScreen(Rgb c) { SDL_FillRect(screen, nullptr, Colour(c)); }

    Cell& CellAt(int x, int y) { return map.cells[CellIndex(CellPos{int16_t(x), int16_t(y)})]; }

    Map map;

private:
    enum Shape { WholeDiamond, CursorPatch, TerritoryPatch, GridPatch, LandingPatch };

    static SDL_Surface* MakeSurface(int w, int h) {
        SDL_Surface* tmp = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
        SDL_Surface* s = SDL_DisplayFormat(tmp);
        SDL_FreeSurface(tmp);
        return s;
    }

    static bool InShape(Shape shape, int x, int y) {
        auto patch = [&](int left, int top, int right, int bottom) {
            return x >= left && x <= right && y >= top && y <= bottom;
        };
        switch (shape) {
            case WholeDiamond: return InTileDiamond(x, y);
            case CursorPatch: return patch(50, 15, 55, 17);
            case TerritoryPatch: return patch(29, 4, 35, 7);
            // The grid also covers the cursor's patch, so the order of the two shows.
            case GridPatch: return patch(8, 15, 13, 17) || patch(50, 15, 55, 17);
            case LandingPatch: return patch(29, 24, 35, 27);
        }
        return false;
    }

    static SDL_Surface* MakeTile(Rgb c, Shape shape) {
        SDL_Surface* s = MakeSurface(64, 32);
        const Uint32 magenta = SDL_MapRGB(s->format, 255, 0, 255);
        const Uint32 colour = SDL_MapRGB(s->format, c.r, c.g, c.b);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) WritePixel(s, x, y, InShape(shape, x, y) ? colour : magenta);
        SetMagentaKey(s);
        return s;
    }
};

// Counts flips and notes whether the pointer was hidden at each.
struct FlipRecorder {
    static inline int flips = 0;
    static inline bool pointerShownAtFlip = false;
    static int Flip(SDL_Surface*) {
        ++flips;
        pointerShownAtFlip = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
        return 0;
    }
    static void Install() {
        flips = 0;
        pointerShownAtFlip = false;
        FlipScreen = Flip;
    }
};

}  // namespace
