// SPDX-License-Identifier: MIT
#include "artgen/screens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace art {

const char* const kEditorName = "Terrain Map Editor";

// Entry 0 marks landing sites on unclaimed ground; 1..31 are strong, well
// separated colours, the most common player counts getting the clearest.
const Rgb kPlayerColours[kPlayerCount] = {
    {232, 232, 224},                                                                  // unclaimed
    {230, 30, 30},   {40, 90, 250},   {250, 230, 30},  {20, 190, 60},   {255, 130, 0},   // 1..5
    {150, 50, 220},  {0, 220, 235},   {255, 80, 190},  {170, 240, 40},  {135, 80, 30},   // 6..10
    {0, 130, 130},   {255, 140, 160}, {120, 0, 255},   {190, 160, 255}, {150, 130, 0},  // 11..15
    {140, 10, 50},   {255, 250, 180}, {90, 255, 180},  {240, 80, 40},   {150, 200, 255}, // 16..20
    {220, 160, 20},  {80, 20, 140},   {170, 255, 170},   {220, 110, 230}, {0, 200, 150},  // 21..25
    {190, 0, 90},    {200, 0, 200},  {100, 0, 0}, {170, 60, 20},   {140, 140, 255}, // 26..30
    {120, 200, 0},                                                                    // 31
};

bool WritePlayerColours(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    for (const Rgb& c : kPlayerColours) std::fprintf(f, "%d %d %d\n", c.r, c.g, c.b);
    return std::fclose(f) == 0;
}

namespace {

// The panel's decorated strip: under the map view, left of the minimap and
// above the text lines.
constexpr int kPanelTop = 400, kTextTop = 484, kMinimapLeft = 600;

}  // namespace

Image MakeGui(const TextPainter& text) {
    Image img(800, 600);
    // A thin rule along the bottom edge of the map view.
    for (int x = 0; x < 800; ++x) {
        img.Put(x, kPanelTop - 2, Rgb{150, 160, 178});
        img.Put(x, kPanelTop - 1, Rgb{70, 76, 90});
    }
    for (int y = kPanelTop; y < kTextTop; ++y)
        for (int x = 0; x < kMinimapLeft; ++x) {
            double t = double(y - kPanelTop) / (kTextTop - kPanelTop);
            Rgb c = Mix(Rgb{40, 46, 60}, Rgb{16, 18, 24}, t);
            // A faint diagonal weave, echoing the map's diamonds.
            if (((x + 2 * y) % 16 == 0) || ((x - 2 * y + 4096) % 16 == 0)) c = Shade(c, 1.18);
            img.Put(x, y, c);
        }
    for (int x = 0; x < kMinimapLeft; ++x) img.Put(x, kTextTop - 1, Rgb{58, 64, 78});
    text.Draw(img, 22, 442, kEditorName, 28, true, Rgb{238, 232, 210});
    text.Draw(img, 24, 468, "heights \xB7 territory \xB7 landing sites", 13, false, Rgb{150, 160, 178});
    return img;
}

Image MakeIntro(const TextPainter& text, const Image* tiles) {
    Image img(800, 600, Rgb{8, 20, 52});
    // The island: a staggered grid of cells with a few rough peaks, whose
    // slopes are then filled out to one level per neighbour like the
    // editor's maps.
    const int cols = 28, rows = 42;  // cover the whole screen
    const int ox = -32, oy = -16;
    std::vector<int> h(size_t(cols) * rows, -3);
    auto at = [&](int x, int y) -> int& { return h[size_t(y) * cols + x]; };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            if ((x + y) % 2) continue;
            double cx = ox + x * 32 + 32, cy = oy + y * 16 + 16;
            auto peak = [&](double px, double py, double top, double fall) {
                double dx = (cx - px) / 32.0, dy = (cy - py) / 16.0;
                return top - std::sqrt(dx * dx + dy * dy) * fall;
            };
            double v = std::max({peak(400, 330, 6.8, 1.3), peak(570, 360, 4.8, 1.3), peak(240, 390, 4.4, 1.3)});
            v += (Hash01(uint32_t(x), uint32_t(y), 7) - 0.5) * 1.8;
            at(x, y) = std::clamp(int(std::floor(v)), -3, 5);
        }
    // Fill the slopes: no cell more than one below a neighbour.
    for (bool changed = true; changed;) {
        changed = false;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                if ((x + y) % 2) continue;
                int highest = -99;
                const int nb[8][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {-2, 0}, {2, 0}, {0, -2}, {0, 2}};
                for (auto& d : nb) {
                    int nx = x + d[0], ny = y + d[1];
                    if (nx >= 0 && ny >= 0 && nx < cols && ny < rows) highest = std::max(highest, at(nx, ny));
                }
                if (at(x, y) < highest - 1) {
                    at(x, y) = highest - 1;
                    changed = true;
                }
            }
    }
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            if ((x + y) % 2 == 0) img.Draw(tiles[at(x, y) + 3], ox + x * 32, oy + y * 16);
    // Darken the top and bottom so the words stand out.
    for (int y = 0; y < 600; ++y) {
        double f = 1.0;
        if (y < 170) f = 0.45 + 0.55 * (y / 170.0);
        if (y > 500) f = 1.0 - 0.5 * ((y - 500) / 100.0);
        if (f < 1.0)
            for (int x = 0; x < 800; ++x) img.Put(x, y, Shade(img.Get(x, y), f));
    }
    const Rgb halo{4, 10, 26};
    int w = text.Measure(kEditorName, 54, true);
    text.DrawWithHalo(img, (800 - w) / 2, 100, kEditorName, 54, true, Rgb{250, 244, 222}, halo);
    const char* sub = "Shape the land, share it out, mark where players land.";
    w = text.Measure(sub, 18, false);
    text.DrawWithHalo(img, (800 - w) / 2, 140, sub, 18, false, Rgb{200, 216, 236}, halo);
    const char* go = "Press any key to start editing";
    w = text.Measure(go, 22, true);
    text.DrawWithHalo(img, (800 - w) / 2, 566, go, 22, true, Rgb{255, 236, 150}, halo);
    return img;
}

}  // namespace art
