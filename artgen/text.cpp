// SPDX-License-Identifier: MIT
#include "artgen/text.h"

#include FT_OUTLINE_H

#include <vector>

namespace art {

// Lays out text in FreeType's 26.6 fixed point (64 units per pixel), rendering each glyph and
// passing the slot and its pen offset in whole pixels to glyph; it returns the final pen position
// rounded, so Measure and Draw share one layout.
template <class Fn>
int TextPainter::Walk(const std::string& text, int size, bool bold, Fn&& glyph) const {
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size));
    long pen = 0;  // 26.6
    FT_UInt previous = 0;
    for (unsigned char ch : text) {
        FT_UInt index = FT_Get_Char_Index(face_, ch);
        // Kerning needs a previous glyph, so the first glyph and characters the face lacks (index
        // 0) get none.
        if (previous && index && FT_HAS_KERNING(face_)) {
            FT_Vector k;
            FT_Get_Kerning(face_, previous, index, FT_KERNING_DEFAULT, &k);
            pen += k.x;
        }
        // A glyph that fails to load is skipped without advancing the pen or becoming the previous
        // glyph for kerning.
        if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP) != 0) continue;
        FT_GlyphSlot slot = face_->glyph;
        long extra = 0;
        if (bold) {
            // A synthetic bold: thicken the outline by a fraction of the size.
            FT_Pos strength = FT_Pos(size) * 64 / 20;
            FT_Outline_Embolden(&slot->outline, strength);
            // The advance widens by the same amount so bold glyphs do not crowd: at size 28 that
            // is 28*64/20 = 89 units, about 1.4 pixels.
            extra = strength;
        }
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
        glyph(slot, int((pen + 32) >> 6));
        pen += slot->advance.x + extra;
        previous = index;
    }
    return int((pen + 32) >> 6);
}

int TextPainter::Measure(const std::string& text, int size, bool bold) const {
    return Walk(text, size, bold, [](FT_GlyphSlot, int) {});
}

void TextPainter::Draw(Image& img, int x, int baseline, const std::string& text, int size, bool bold,
                       Rgb colour) const {
    Walk(text, size, bold, [&](FT_GlyphSlot slot, int pen) {
        const FT_Bitmap& bm = slot->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                // Rows are pitch bytes apart, which may be more than the bitmap width.
                int v = bm.buffer[row * bm.pitch + col];
                img.Blend(x + pen + slot->bitmap_left + int(col), baseline - slot->bitmap_top + int(row), colour,
                          v / 255.0);
            }
    });
}

void TextPainter::DrawWithHalo(Image& img, int x, int baseline, const std::string& text, int size, bool bold,
                               Rgb colour, Rgb halo) const {
    // Coverage of the text on its own layer, then a blurred copy under it.
    Image cover(img.w, img.h, Rgb{0, 0, 0});
    Draw(cover, x, baseline, text, size, bold, Rgb{255, 255, 255});
    const int radius = size >= 30 ? 3 : 2;
    for (int y = 0; y < img.h; ++y)
        for (int xx = 0; xx < img.w; ++xx) {
            double best = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    if (!cover.Inside(xx + dx, y + dy)) continue;
                    double d = std::sqrt(double(dx * dx + dy * dy));
                    if (d > radius + 0.5) continue;
                    // Halo strength is the strongest nearby coverage, faded with distance: at
                    // radius 3, a fully covered pixel three steps away gives 1 - 3/4.5, about
                    // 0.33.
                    double v = cover.Get(xx + dx, y + dy).r / 255.0 * (1.0 - d / (radius + 1.5));
                    if (v > best) best = v;
                }
            if (best > 0) img.Blend(xx, y, halo, best * 0.85);
        }
    // The text goes on last so it sits over its halo.
    Draw(img, x, baseline, text, size, bold, colour);
}

}  // namespace art
