// SPDX-License-Identifier: MIT
// PNG pictures of every kind the format allows, written with libpng for the
// tests of mapeditor-tool's picture reading.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

struct TestPng {
    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_GRAY;
    int depth = 8;
    bool interlaced = false;
    std::vector<uint32_t> samples;  // channel values pixel by pixel (palette: the index)
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;  // tRNS of a palette picture
    bool greyTransparent = false;        // tRNS of a grey or RGB picture: the first pixel's colour
    double fileGamma = 0;                // written as gAMA when not 0
};

inline int ChannelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// Writes the picture; false when libpng refuses it.
inline bool WriteTestPng(const char* path, const TestPng& picture) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = ChannelsOf(picture.colourType);
    const size_t rowBytes = (size_t(picture.width) * size_t(channels) * size_t(picture.depth) + 7) / 8;
    std::vector<png_byte> bytes(rowBytes * size_t(picture.height), 0);
    // Samples packed into rows as the format stores them: big-endian, the
    // first pixel in the highest bits of a byte.
    for (int y = 0; y < picture.height; ++y) {
        for (int i = 0; i < picture.width * channels; ++i) {
            const uint32_t value = picture.samples[size_t(y * picture.width * channels + i)];
            png_byte* row = bytes.data() + size_t(y) * rowBytes;
            if (picture.depth == 16) {
                row[2 * i] = png_byte(value >> 8);
                row[2 * i + 1] = png_byte(value);
            } else if (picture.depth == 8) {
                row[i] = png_byte(value);
            } else {
                const int bit = i * picture.depth;
                row[bit / 8] |= png_byte(value << (8 - picture.depth - bit % 8));
            }
        }
    }
    std::vector<png_bytep> rows(size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) rows[size_t(y)] = bytes.data() + size_t(y) * rowBytes;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), picture.depth,
                 picture.colourType, picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty()) png_set_PLTE(png, info, picture.palette.data(), int(picture.palette.size()));
    if (!picture.paletteAlpha.empty())
        png_set_tRNS(png, info, picture.paletteAlpha.data(), int(picture.paletteAlpha.size()), nullptr);
    if (picture.greyTransparent) {
        png_color_16 key{};
        key.gray = png_uint_16(picture.samples[0]);
        key.red = png_uint_16(picture.samples[0]);
        if (channels >= 3) {
            key.green = png_uint_16(picture.samples[1]);
            key.blue = png_uint_16(picture.samples[2]);
        }
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (picture.fileGamma != 0) png_set_gAMA(png, info, picture.fileGamma);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}
