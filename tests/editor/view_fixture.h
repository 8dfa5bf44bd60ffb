// SPDX-License-Identifier: MIT
// A headless screen with hand-made artwork for the map view tests (the
// drawing's probe artwork: a single pixel tells which tile was drawn where).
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
#include "tests/drawing/probe_artwork.h"
#include "tests/editor/headless_screen.h"

namespace {

constexpr Rgb guiRgb{1, 2, 3};

// Screen pixels where the synthetic GUI picture is opaque.
constexpr int guiSpotX = 100, guiSpotY = 100;
constexpr int guiPanelSpotX = 610, guiPanelSpotY = 410;

class MapViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        OpenHeadlessScreen();
        if (HasFatalFailure()) return;

        MakeProbeArtwork(terrainTiles, playerColours);

        // The marker image encodes each of its pixels' own coordinates.
        posrectImage = MakeDisplaySurface(48, 24);
        for (int v = 0; v < 24; ++v)
            for (int u = 0; u < 48; ++u) WritePixel(posrectImage, u, v, MarkerPixel(posrectImage, u, v));
        SetMagentaKey(posrectImage);

        guiImage = MakeDisplaySurface(800, 600);
        SDL_FillRect(guiImage, nullptr, SDL_MapRGB(guiImage->format, 255, 0, 255));
        WritePixel(guiImage, guiSpotX, guiSpotY, Colour(guiRgb));
        WritePixel(guiImage, guiPanelSpotX, guiPanelSpotY, Colour(guiRgb));
        SetMagentaKey(guiImage);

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
