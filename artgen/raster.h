// SPDX-License-Identifier: MIT
// In-memory RGB pictures, the diamond geometry of a map tile, and the
// deterministic noise that gives the ground its texture.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "artwork/colours.h"
#include "artwork/tiles.h"

namespace art {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

constexpr Rgb kMagenta{keyColour.r, keyColour.g, keyColour.b};
constexpr Rgb kMarker{markerColour.r, markerColour.g, markerColour.b};

inline int Clamp8(double v) {
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<int>(std::lround(v));
}

inline Rgb Mix(Rgb a, Rgb b, double t) {
    return {Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t),
            Clamp8(a.b + (b.b - a.b) * t)};
}

// Multiplies brightness: 1.0 keeps the colour, below darkens, above lightens.
inline Rgb Shade(Rgb c, double f) { return {Clamp8(c.r * f), Clamp8(c.g * f), Clamp8(c.b * f)}; }

// The two key colours may only appear where they mean something; any other
// drawing that happens to land on them is moved one step away.
inline Rgb Visible(Rgb c) {
    if (c == kMagenta) return {254, 0, 254};
    if (c == kMarker) return {254, 200, 120};
    return c;
}

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // RGB, row by row

    Image() = default;
    Image(int width, int height, Rgb fill = kMagenta) : w(width), h(height), px(size_t(width) * height * 3) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Raw(x, y, fill);
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Rgb Get(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Writes any colour, the key colours included.
    void Raw(int x, int y, Rgb c) {
        if (!Inside(x, y)) return;
        uint8_t* p = &px[(size_t(y) * w + x) * 3];
        p[0] = uint8_t(c.r);
        p[1] = uint8_t(c.g);
        p[2] = uint8_t(c.b);
    }
    // Writes a visible colour (never one of the key colours).
    void Put(int x, int y, Rgb c) { Raw(x, y, Visible(c)); }
    // Blends c over the pixel with coverage a in 0..1.
    void Blend(int x, int y, Rgb c, double a) {
        if (!Inside(x, y) || a <= 0) return;
        Put(x, y, Mix(Get(x, y), c, a > 1 ? 1 : a));
    }
    // Copies src with magenta as transparent.
    void Draw(const Image& src, int x0, int y0) {
        for (int y = 0; y < src.h; ++y)
            for (int x = 0; x < src.w; ++x) {
                Rgb c = src.Get(x, y);
                if (c != kMagenta) Raw(x0 + x, y0 + y, c);
            }
    }
};

// Tile geometry: a 64 x 32 picture holding a 2:1 diamond centred at (32, 16).
// A pixel belongs to the diamond when its centre lies strictly inside; no
// pixel centre lies on a diamond edge, so the diamonds of the view's
// placement (64 apart in a row, rows 32 across and 16 down) share out every
// pixel of the plane exactly once.
constexpr int kTileW = tileWidth, kTileH = tileHeight;

// Distance from the tile centre in the diamond's own measure, doubled:
// below 32 inside, always a half-integer, equal steps of 1 per pixel sideways.
inline double DiamondMeasure(int x, int y) { return std::fabs(x - 31.5) + 2 * std::fabs(y - 15.5); }
inline bool InDiamond(int x, int y) {
    return x >= 0 && y >= 0 && x < kTileW && y < kTileH && DiamondMeasure(x, y) < 32;
}

// Distance in pixels (4-neighbour steps) from the diamond's outside: 1 for its
// outermost pixels, 0 outside.
int EdgeDepth(int x, int y);

// Deterministic hashing for texture and placement (no global state).
inline uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
inline double Hash01(uint32_t a, uint32_t b, uint32_t c) { return (Hash(a, b, c) & 0xFFFFFF) / double(0x1000000); }

// Value noise in 0..1 that repeats with the tile lattice, so that a tile
// painted with it joins its copies without a seam. (a, b) run along the
// diamond's edges; the lattice is exactly the integer points of (a, b).
double LatticeNoise(double x, double y, int cellsPerTile, uint32_t seed);
// A few octaves of LatticeNoise, 0..1.
double LatticeFbm(double x, double y, int baseCells, int octaves, uint32_t seed);

// Writes pixel (x, y) of the plane into the tile's copy of it: points outside
// the diamond are wrapped by a lattice step, so features drawn across an
// edge continue in the neighbouring tile.
void PutWrapped(Image& tile, int x, int y, Rgb c);
Rgb GetWrapped(const Image& tile, int x, int y);

bool WritePng(const std::string& path, const Image& image);
// The same for a picture with an alpha channel: w x h pixels of RGBA bytes.
bool WritePngRgba(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);

}  // namespace art
