// SPDX-License-Identifier: MIT
#include "tests/artgen/art_files.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace artcheck {

// Opens the file and lets libpng read it, with setjmp as libpng's error exit. Only colour type RGB
// at depth 8 with 3 channels and no tRNS chunk is decoded. Any other kind fills `error` with the
// colour type and depth numbers and returns false. In that case out.w, out.h and out.channels are
// already set, but px is left as it was.
bool ReadPng(const std::string& path, Picture& out, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng longjmps here on any read error after this point. Both structs and the FILE are
    // released before returning false, so no handle outlives a failed read.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        error = "libpng failed on " + path;
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out.w = int(png_get_image_width(png, info));
    out.h = int(png_get_image_height(png, info));
    int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    out.channels = png_get_channels(png, info);
    // A tRNS chunk would make some colour transparent even in RGB data, so such files are refused
    // too.
    bool ok = type == PNG_COLOR_TYPE_RGB && depth == 8 && out.channels == 3 &&
              !png_get_valid(png, info, PNG_INFO_tRNS);
    if (ok) {
        out.px.resize(size_t(out.w) * out.h * 3);
        std::vector<png_bytep> rows(size_t(out.h));
        // Each row pointer points into out.px, so libpng decodes straight into the packed buffer
        // with a stride of w * 3 bytes. For a 64-wide tile, row y starts at byte y * 192.
        for (int y = 0; y < out.h; ++y) rows[size_t(y)] = &out.px[size_t(y) * out.w * 3];
        png_read_image(png, rows.data());
    } else {
        error = path + " is not an 8-bit RGB picture without transparency (colour type " + std::to_string(type) +
                ", depth " + std::to_string(depth) + ")";
    }
    // Reached both after a successful decode and after a rejected kind, so both paths free
    // libpng's structs and close the file.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}

// Writes pic as 8-bit, non-interlaced RGB, taking px to hold w * h * 3 packed bytes. It returns
// false if the file cannot be opened, if libpng fails (longjmp to the block below) or if fclose
// reports an error.
bool WritePng(const std::string& path, const Picture& pic) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(pic.w), png_uint_32(pic.h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are handed over one at a time from the packed buffer, using the same y * w * 3 offset
    // that ReadPng fills.
    for (int y = 0; y < pic.h; ++y) png_write_row(png, const_cast<png_bytep>(&pic.px[size_t(y) * pic.w * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector with no
// other sign of failure.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets channels to 3 so the result matches what ReadPng produces. Every pixel is written through
// Set, so each one starts as `fill`.
Picture Blank(int w, int h, Rgb fill) {
    Picture p;
    p.w = w;
    p.h = h;
    p.channels = 3;
    p.px.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.Set(x, y, fill);
    return p;
}

// Only exact kMagenta pixels are skipped, and exact kMarker pixels are recoloured only when
// `marker` is non-null. Set clips, so src may hang off any edge of dst or start at negative
// offsets.
void Blit(Picture& dst, const Picture& src, int x0, int y0, const Rgb* marker) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            Rgb c = src.At(x, y);
            if (c == kMagenta) continue;
            if (marker && c == kMarker) c = *marker;
            dst.Set(x0 + x, y0 + y, c);
        }
}

// `out` is cleared first and then grows line by line, so on a false return it may hold a partial
// list. A blank or short line fails the three-integer extraction. A fourth token also fails,
// because `fields >> rest` then succeeds. The count is checked only at the end, so a file of 31 or
// 33 valid lines still returns false.
bool ReadPlayerColours(const std::string& path, std::vector<Rgb>& out) {
    std::ifstream in(path);
    if (!in) return false;
    out.clear();
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Rgb c{};
        std::string rest;
        if (!(fields >> c.r >> c.g >> c.b) || (fields >> rest)) return false;
        if (c.r < 0 || c.r > 255 || c.g < 0 || c.g > 255 || c.b < 0 || c.b > 255) return false;
        out.push_back(c);
    }
    return out.size() == 32;
}

// Only the first integer of font.ini decides success. font.raw and font.dat are read without
// checks and may come back empty, so callers must check their sizes, as the tests below do.
bool ReadFont(const std::string& dir, Font& font) {
    std::ifstream ini(dir + "/font.ini");
    if (!(ini >> font.size)) return false;
    font.raw = ReadBytes(dir + "/font.raw");
    font.advance = ReadBytes(dir + "/font.dat");
    return true;
}

// The atlas is font.size pixels square with 16 x 16 glyph cells, so cell = size / 16 (16 for a 256
// atlas). For code 72 with advance 10: sy = 4 * 16 = 64 and sx = 8 * 16 + 8 - 5 = 131, so columns
// 131..142 of the atlas are copied. `pen` moves by the advance alone, so the strip's two extra
// columns fall under the next glyph.
void PrintText(Picture& dst, const Font& font, int x, int y, const std::string& text) {
    int cell = font.size / 16, pen = 0;
    for (unsigned char code : text) {
        int adv = font.advance[code];
        int sx = (code % 16) * cell + cell / 2 - adv / 2, sy = (code / 16) * cell;
        for (int row = 0; row < cell; ++row)
            for (int col = 0; col < adv + 2; ++col) {
                int px = sx + col, py = sy + row;
                // Strips near the atlas's right or bottom edge are cut off here rather than read
                // past its end.
                if (px >= font.size || py >= font.size) continue;
                int a = font.raw[size_t(py) * font.size + px];
                int dx = x + pen + col, dy = y + row;
                // Pixels with zero coverage are skipped, so the destination shows through between
                // strokes. Pixels outside dst are clipped.
                if (dx < 0 || dy < 0 || dx >= dst.w || dy >= dst.h || a == 0) continue;
                Rgb under = dst.At(dx, dy);
                // Blends each channel towards white by coverage a out of 255. For example, a black
                // pixel (u = 0) under a = 128 becomes 32640 / 255 = 128, while a white pixel stays
                // 255.
                auto mix = [&](int u) { return (u * (255 - a) + 255 * a) / 255; };
                dst.Set(dx, dy, {mix(under.r), mix(under.g), mix(under.b)});
            }
        pen += adv;
    }
}

}  // namespace artcheck
