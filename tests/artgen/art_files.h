// SPDX-License-Identifier: MIT
// Reading the generated artwork back, and composing it the way the editor
// does, for the contract tests and the preview tool.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace artcheck {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kMarker{255, 200, 120};

struct Picture {
    int w = 0, h = 0;
    int channels = 0;  // 3 for RGB
    std::vector<uint8_t> px;
    Rgb At(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
    void Set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &px[(size_t(y) * w + x) * 3];
        p[0] = uint8_t(c.r);
        p[1] = uint8_t(c.g);
        p[2] = uint8_t(c.b);
    }
};

// Reads an 8-bit PNG; returns false (with a reason) on any other kind.
bool ReadPng(const std::string& path, Picture& out, std::string& error);
bool WritePng(const std::string& path, const Picture& pic);
std::vector<uint8_t> ReadBytes(const std::string& path);
Picture Blank(int w, int h, Rgb fill);

// Copies src onto dst with magenta transparent; marker pixels take `marker`
// instead when recolouring is asked for.
void Blit(Picture& dst, const Picture& src, int x, int y, const Rgb* marker = nullptr);

// The player colours as written: false unless the file holds exactly 32 lines
// of three integers 0..255.
bool ReadPlayerColours(const std::string& path, std::vector<Rgb>& out);

struct Font {
    int size = 0;
    std::vector<uint8_t> raw, advance;
};
bool ReadFont(const std::string& dir, Font& font);
// Draws text white over dst the way the editor's text drawer takes strips.
void PrintText(Picture& dst, const Font& font, int x, int y, const std::string& text);

}  // namespace artcheck
