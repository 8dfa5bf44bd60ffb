// SPDX-License-Identifier: MIT
#include "artgen/raster.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace art {

int EdgeDepth(int x, int y) {
    if (!InDiamond(x, y)) return 0;
    // Nearest outside pixel in 4-neighbour steps; the window is wide enough
    // for the depths the artwork asks about.
    int best = 1000;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -6; dx <= 6; ++dx)
            if (!InDiamond(x + dx, y + dy)) {
                int d = std::abs(dx) + std::abs(dy);
                if (d < best) best = d;
            }
    return best;
}

static double Smooth(double t) { return t * t * (3 - 2 * t); }

double LatticeNoise(double x, double y, int n, uint32_t seed) {
    // Pixel centres to diamond coordinates: one lattice step is one unit.
    double a = ((x + 0.5) / 64.0 + (y + 0.5) / 32.0) * n;
    double b = ((x + 0.5) / 64.0 - (y + 0.5) / 32.0) * n;
    double fa = std::floor(a), fb = std::floor(b);
    int ia = int(fa), ib = int(fb);
    double ta = Smooth(a - fa), tb = Smooth(b - fb);
    auto at = [&](int i, int j) {
        int wi = ((i % n) + n) % n, wj = ((j % n) + n) % n;
        return Hash01(uint32_t(wi), uint32_t(wj), seed + uint32_t(n) * 7919u);
    };
    double v00 = at(ia, ib), v10 = at(ia + 1, ib), v01 = at(ia, ib + 1), v11 = at(ia + 1, ib + 1);
    double v0 = v00 + (v10 - v00) * ta, v1 = v01 + (v11 - v01) * ta;
    return v0 + (v1 - v0) * tb;
}

double LatticeFbm(double x, double y, int baseCells, int octaves, uint32_t seed) {
    double sum = 0, weight = 0, amp = 1;
    int n = baseCells;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * LatticeNoise(x, y, n, seed + uint32_t(o) * 101u);
        weight += amp;
        amp *= 0.5;
        n *= 2;
    }
    return sum / weight;
}

static bool Fold(int& x, int& y) {
    // Lattice steps are (64, 0) and (32, 16); a pixel of the plane lies in
    // exactly one copy of the diamond.
    for (int j = -3; j <= 3; ++j)
        for (int i = -3; i <= 3; ++i) {
            int lx = x - 64 * i - 32 * j, ly = y - 16 * j;
            if (InDiamond(lx, ly)) {
                x = lx;
                y = ly;
                return true;
            }
        }
    return false;
}

void PutWrapped(Image& tile, int x, int y, Rgb c) {
    if (Fold(x, y)) tile.Put(x, y, c);
}

Rgb GetWrapped(const Image& tile, int x, int y) {
    if (Fold(x, y)) return tile.Get(x, y);
    return kMagenta;
}

// Rows of `channels` bytes per pixel: 3 for RGB, 4 for RGB with alpha.
static bool WriteRows(const std::string& path, int w, int h, int channels, const uint8_t* data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    // Fixed settings and no time or text chunks: the same picture gives the
    // same bytes on every run.
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(data + size_t(y) * w * channels));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool WritePng(const std::string& path, const Image& image) {
    return WriteRows(path, image.w, image.h, 3, image.px.data());
}

bool WritePngRgba(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    if (rgba.size() != size_t(w) * h * 4) return false;
    return WriteRows(path, w, h, 4, rgba.data());
}

}  // namespace art
