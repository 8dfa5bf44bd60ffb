// SPDX-License-Identifier: MIT
// Hand-made artwork for the map view tests: every tile paints its own colour
// into a small patch of its diamond, so a single pixel tells which tile was
// drawn where. Needs SDL's video started (the tiles take its display format).
#pragma once

#include <SDL.h>

#include <cstdlib>

#include "artwork/tiles.h"
#include "gfx/pixels.h"
#include "gfx/surface.h"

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
inline Rgb PlayerRgb(int id) { return Rgb{Uint8(3 + 7 * id), Uint8(100 + id), Uint8(200 - id)}; }
constexpr Rgb markerRgb{255, 200, 120};

inline bool InTileDiamond(int x, int y) {
    const int h = (x - 32) / 2;
    const int dy = y - 16;
    return std::abs(h) + std::abs(dy) < 16;
}

enum class ProbeShape { WholeDiamond, CursorPatch, TerritoryPatch, GridPatch, LandingPatch };

inline SDL_Surface* MakeDisplaySurface(int w, int h) {
    SDL_Surface* tmp = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    SDL_Surface* s = SDL_DisplayFormat(tmp);
    SDL_FreeSurface(tmp);
    return s;
}

inline bool InProbeShape(ProbeShape shape, int x, int y) {
    auto patch = [&](int left, int top, int right, int bottom) {
        return x >= left && x <= right && y >= top && y <= bottom;
    };
    switch (shape) {
        case ProbeShape::WholeDiamond: return InTileDiamond(x, y);
        case ProbeShape::CursorPatch: return patch(50, 15, 55, 17);
        case ProbeShape::TerritoryPatch: return patch(29, 4, 35, 7);
        // The grid also covers the cursor's patch, so the order of the two shows.
        case ProbeShape::GridPatch: return patch(8, 15, 13, 17) || patch(50, 15, 55, 17);
        case ProbeShape::LandingPatch: return patch(29, 24, 35, 27);
    }
    return false;
}

inline SDL_Surface* MakeProbeTile(Rgb c, ProbeShape shape) {
    SDL_Surface* s = MakeDisplaySurface(64, 32);
    const Uint32 magenta = SDL_MapRGB(s->format, 255, 0, 255);
    const Uint32 colour = SDL_MapRGB(s->format, c.r, c.g, c.b);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) WritePixel(s, x, y, InProbeShape(shape, x, y) ? colour : magenta);
    SetMagentaKey(s);
    return s;
}

// Every terrain tile, each with its probe colour, and the player colours.
inline void MakeProbeArtwork(SDL_Surface* tiles[terrainTileCount], int colours[playerColourCount][3]) {
    for (int i = 0; i <= 8; ++i) tiles[i] = MakeProbeTile(TerrainRgb(i), ProbeShape::WholeDiamond);
    tiles[borderTile] = MakeProbeTile(borderRgb, ProbeShape::WholeDiamond);
    tiles[cursorTile] = MakeProbeTile(cursorRgb, ProbeShape::CursorPatch);
    tiles[territoryTile] = MakeProbeTile(markerRgb, ProbeShape::TerritoryPatch);
    tiles[gridTile] = MakeProbeTile(gridRgb, ProbeShape::GridPatch);
    tiles[landingSiteTile] = MakeProbeTile(markerRgb, ProbeShape::LandingPatch);
    for (int i = 0; i < playerColourCount; ++i) {
        const Rgb c = PlayerRgb(i);
        colours[i][0] = c.r;
        colours[i][1] = c.g;
        colours[i][2] = c.b;
    }
}

}  // namespace
