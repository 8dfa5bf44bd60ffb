// SPDX-License-Identifier: MIT
// Writes an 8-bit RGB or greyscale picture as a PNG file a band of rows at a
// time, so that a picture never has to be held whole. The rows go to a
// temporary file beside the target, which replaces the target only once the
// picture is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

enum class PngPixels {
    Rgb,   // 3 bytes a pixel: red, green, blue
    Grey,  // 1 byte a pixel
};

// How hard the pixels are packed; either way they decode to the same values.
enum class PngCompression {
    Fast,   // faster than a map's rows are drawn
    Small,  // a fifth to a half smaller, for sharing; many times slower
};

struct PngFileState;
struct AbandonPng {
    void operator()(PngFileState* state) const;
};

// A picture being written. Dropped before Commit(), it is abandoned: the
// target is untouched and no temporary file is left.
struct PngFile {
    std::unique_ptr<PngFileState, AbandonPng> state;

    explicit operator bool() const { return state != nullptr; }
    // Adds `count` rows of the picture's bytes per pixel, `stride` bytes apart.
    bool WriteRows(const uint8_t* rows, int count, size_t stride, std::string& error);
    // Ends the file and puts it in place of the target. On failure the
    // target is untouched. The handle is empty afterwards either way.
    bool Commit(std::string& error);
};

// Starts a width x height picture; an empty handle with a reason when the
// file cannot be made.
PngFile CreatePng(const char* fileName, int width, int height, std::string& error,
                  PngPixels pixels = PngPixels::Rgb, PngCompression compression = PngCompression::Fast);
