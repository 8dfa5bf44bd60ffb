// SPDX-License-Identifier: MIT
// Anti-aliased text for the pictures, drawn with FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "artgen/raster.h"

namespace art {

class TextPainter {
public:
    explicit TextPainter(FT_Face face) : face_(face) {}
    // Width in pixels of text at the given pixel size.
    int Measure(const std::string& text, int size, bool bold) const;
    // Draws text with its baseline starting at (x, baseline).
    void Draw(Image& img, int x, int baseline, const std::string& text, int size, bool bold, Rgb colour) const;
    // The same, with a soft dark halo so it reads over a busy picture.
    void DrawWithHalo(Image& img, int x, int baseline, const std::string& text, int size, bool bold, Rgb colour,
                      Rgb halo) const;

private:
    template <class Fn>
    int Walk(const std::string& text, int size, bool bold, Fn&& glyph) const;
    FT_Face face_;
};

}  // namespace art
