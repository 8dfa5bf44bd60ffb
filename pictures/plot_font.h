// SPDX-License-Identifier: MIT
// A small bitmap font of its own for text drawn into plain RGB pictures
// (plots written as PNG): 5 x 7 glyphs in a 6 x 10 cell (g, p, q, y and
// the commas' tails reach two rows lower), scaled by whole pixels, for
// letters, digits and the punctuation of labels and file names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int glyphWidth = 5, glyphHeight = 7;
constexpr int glyphDescent = 2;  // rows below the others' baseline that g, p, q, y and , ; reach
constexpr int glyphAdvance = 6;  // columns from one glyph to the next, at scale 1

// An RGB picture held whole: what plots are drawn into.
struct RgbCanvas {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // 3 bytes a pixel, rows top down
};

struct CanvasColour {
    uint8_t r, g, b;
};

RgbCanvas MakeCanvas(int width, int height, CanvasColour fill);
// Sets one pixel; nothing outside the canvas.
void PutPixel(RgbCanvas& canvas, int x, int y, CanvasColour colour);
void FillRect(RgbCanvas& canvas, int x, int y, int width, int height, CanvasColour colour);

// Whether the font has a glyph of its own for `c`.
bool HasGlyph(char c);
// Whether the glyph of `c` has its pixel (column, row) set, rows counted
// from the top of the cell (0 .. glyphHeight + glyphDescent - 1); a
// character the font lacks is drawn as an open box.
bool GlyphPixel(char c, int column, int row);

// Pixels `text` takes across at `scale`.
int TextWidth(const std::string& text, int scale);
// Draws `text` with its top left corner at (x, y); `upward` turns it a
// quarter left, read from bottom to top, (x, y) then its bottom left.
void DrawText(RgbCanvas& canvas, int x, int y, const std::string& text, int scale, CanvasColour colour, bool upward = false);
