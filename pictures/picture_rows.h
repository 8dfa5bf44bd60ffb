// SPDX-License-Identifier: MIT
// Pictures handed on a band of rows at a time, from whatever draws them to
// whatever writes them, so that no picture has to be held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

struct PictureSize {
    int width;
    int height;
};

// Receives the next `count` rows of the picture, 3 bytes (red, green, blue)
// per pixel, `stride` bytes apart; returning false stops the drawing.
using PictureRows = std::function<bool(const uint8_t* rows, int count, size_t stride)>;
