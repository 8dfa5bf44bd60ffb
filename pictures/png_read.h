// SPDX-License-Identifier: MIT
// Reads any PNG picture libpng reads as one 16-bit grey value per pixel:
// every bit depth, grey, palette and RGB pictures, with or without alpha.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct GreyPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint16_t> pixels;  // row by row; 0 black .. 65535 white
};

// Asked with the picture's size before any pixel is decoded (and before
// anything that size needs is allocated); false with a reason refuses the
// picture. Every read needs one: a header may claim a million by a million.
using PictureSizeCheck = std::function<bool(uint32_t width, uint32_t height, std::string& error)>;

// Reads `fileName` (a pipe or terminal too). Colour becomes grey by luminance,
// the Rec. 709 weights applied to the stored values whatever gamma the file
// states: a heightmap's values are data, not light. Alpha and transparency
// are ignored: each pixel's colour counts as stored, however transparent.
// Lower bit depths are scaled exactly to 16 bits (8-bit v becomes v * 257).
// False with a one-line reason when the file cannot be read, is no PNG, is
// broken or cut short, or `acceptSize` refuses it; `out` is then left half filled.
bool ReadGreyPng(const char* fileName, const PictureSizeCheck& acceptSize, GreyPicture& out,
                 std::string& error);

struct RgbPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // row by row, 3 bytes (red, green, blue) per pixel
};

// Reads `fileName` as 8-bit red, green and blue, as the editor's artwork
// loading sees it: palette and grey expanded, 16 bits cut to their high
// byte, alpha dropped (each pixel's colour counts as stored). False with a
// one-line reason as ReadGreyPng.
bool ReadRgbPng(const char* fileName, const PictureSizeCheck& acceptSize, RgbPicture& out, std::string& error);
