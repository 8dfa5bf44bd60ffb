// SPDX-License-Identifier: MIT
#include "artgen/tiles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {
namespace {

constexpr Rgb kOutlineDark{22, 20, 18};

// Fills the diamond with f(x, y).
template <class Fn>
void FillDiamond(Image& t, Fn&& f) {
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x)
            if (InDiamond(x, y)) t.Put(x, y, f(x, y));
}

Image Water(Rgb deep, Rgb light, double waves, uint32_t seed) {
    Image t(kTileW, kTileH);
    FillDiamond(t, [&](int x, int y) {
        double n = LatticeFbm(x, y, 2, 3, seed);
        // Wave crests run along one diamond axis; every term repeats with the
        // tile lattice so neighbouring tiles join.
        double a = (x + 0.5) / 64.0 + (y + 0.5) / 32.0, b = (x + 0.5) / 64.0 - (y + 0.5) / 32.0;
        double wave = std::sin(2 * M_PI * (3 * a + 1 * b) + 6 * n);
        double v = 0.5 + 0.35 * (n - 0.5) * 2 + waves * 0.25 * wave;
        Rgb c = Mix(deep, light, std::clamp(v, 0.0, 1.0));
        if (wave > 0.93 && LatticeNoise(x, y, 8, seed + 5) > 0.45) c = Mix(c, Rgb{235, 245, 255}, waves);
        return c;
    });
    return t;
}

Image Sand() {
    Image t(kTileW, kTileH);
    const Rgb dark{184, 160, 98}, light{236, 222, 168};
    FillDiamond(t, [&](int x, int y) {
        double n = LatticeFbm(x, y, 2, 3, 41);
        double grain = Hash01(uint32_t(x), uint32_t(y), 43);
        Rgb c = Mix(dark, light, std::clamp(0.15 + 0.8 * n, 0.0, 1.0));
        if (grain > 0.93) c = Mix(c, dark, 0.6);
        else if (grain < 0.05) c = Mix(c, light, 0.7);
        return c;
    });
    return t;
}

Image Grass() {
    Image t(kTileW, kTileH);
    const Rgb dark{62, 124, 42}, light{118, 178, 70};
    FillDiamond(t, [&](int x, int y) {
        double n = LatticeFbm(x, y, 2, 3, 51);
        return Mix(dark, light, std::clamp(0.1 + 0.9 * n, 0.0, 1.0));
    });
    // Tufts: short upright blades, wrapped across the edges.
    for (int i = 0; i < 14; ++i) {
        int x = int(Hash01(uint32_t(i), 1, 53) * 64), y = int(Hash01(uint32_t(i), 2, 53) * 32);
        Rgb blade{150, 204, 92}, shadow{48, 100, 34};
        PutWrapped(t, x, y, blade);
        PutWrapped(t, x, y - 1, blade);
        PutWrapped(t, x + 1, y, shadow);
    }
    return t;
}

// A round shaded blob (tree crown or boulder) drawn into the periodic tile.
void Blob(Image& t, double cx, double cy, double rx, double ry, Rgb base, Rgb lit, Rgb dark) {
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
        for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            double d = dx * dx + dy * dy;
            if (d > 1) continue;
            // Light from the upper left.
            double light = -0.6 * dx - 0.8 * dy;
            Rgb c = light > 0 ? Mix(base, lit, std::min(1.0, light * 1.1)) : Mix(base, dark, std::min(1.0, -light));
            if (d > 0.8) c = Mix(c, dark, 0.5);
            PutWrapped(t, x, y, c);
        }
}

void Shadow(Image& t, double cx, double cy, double rx, double ry, double strength) {
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
        for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy > 1) continue;
            Rgb c = GetWrapped(t, x, y);
            if (c != kMagenta) PutWrapped(t, x, y, Shade(c, 1 - strength));
        }
}

struct Spot {
    double x, y;
};

Image Forest() {
    Image t(kTileW, kTileH);
    const Rgb floorDark{30, 70, 30}, floorLight{56, 98, 44};
    FillDiamond(t, [&](int x, int y) { return Mix(floorDark, floorLight, LatticeFbm(x, y, 2, 3, 61)); });
    // Crowns spread over one lattice cell, drawn back to front.
    std::vector<Spot> trees = {{32, 4}, {14, 9}, {44, 10}, {28, 14}, {58, 16}, {6, 17},
                               {38, 20}, {18, 23}, {48, 26}, {30, 29}, {0, 2}};
    std::sort(trees.begin(), trees.end(), [](const Spot& a, const Spot& b) { return a.y < b.y; });
    for (const Spot& s : trees) Shadow(t, s.x + 2.5, s.y + 2.5, 5.5, 3.5, 0.35);
    for (size_t i = 0; i < trees.size(); ++i) {
        const Spot& s = trees[i];
        double r = 4.6 + 1.2 * Hash01(uint32_t(i), 3, 63);
        Rgb base = Mix(Rgb{36, 112, 40}, Rgb{52, 128, 38}, Hash01(uint32_t(i), 4, 63));
        Blob(t, s.x, s.y, r, r * 0.8, base, Rgb{110, 176, 78}, Rgb{14, 52, 20});
    }
    return t;
}

Image Rock() {
    Image t(kTileW, kTileH);
    const Rgb dark{102, 96, 90}, light{160, 154, 146};
    FillDiamond(t, [&](int x, int y) {
        double n = LatticeFbm(x, y, 2, 4, 71);
        double ridge = std::fabs(LatticeFbm(x, y, 4, 2, 73) - 0.5);
        Rgb c = Mix(dark, light, std::clamp(0.05 + 0.95 * n, 0.0, 1.0));
        if (ridge < 0.025) c = Shade(c, 0.7);  // cracks
        return c;
    });
    std::vector<Spot> stones = {{20, 10}, {46, 14}, {30, 22}, {8, 20}, {56, 4}};
    for (size_t i = 0; i < stones.size(); ++i) {
        const Spot& s = stones[i];
        double r = 2.6 + 1.6 * Hash01(uint32_t(i), 5, 75);
        Shadow(t, s.x + 1.5, s.y + 1.5, r + 1, r * 0.7, 0.3);
        Blob(t, s.x, s.y, r, r * 0.75, Rgb{140, 134, 126}, Rgb{196, 190, 180}, Rgb{80, 74, 70});
    }
    return t;
}

Image Snow() {
    Image t(kTileW, kTileH);
    const Rgb shade{200, 212, 230}, light{246, 248, 252};
    FillDiamond(t, [&](int x, int y) {
        double n = LatticeFbm(x, y, 2, 3, 81);
        Rgb c = Mix(shade, light, std::clamp(0.25 + 0.9 * n, 0.0, 1.0));
        if (Hash01(uint32_t(x), uint32_t(y), 83) > 0.97) c = Rgb{255, 255, 255};
        return c;
    });
    return t;
}

Image Border() {
    Image t(kTileW, kTileH);
    FillDiamond(t, [&](int x, int y) {
        double n = LatticeFbm(x, y, 2, 3, 91);
        return Mix(Rgb{36, 36, 40}, Rgb{54, 54, 58}, n);
    });
    return t;
}

// An outline along the diamond's rim, `width` pixels deep, optionally lined
// on its inner side with a second colour.
Image Outline(int width, Rgb colour, const Rgb* lining = nullptr) {
    Image t(kTileW, kTileH);
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x) {
            int d = EdgeDepth(x, y);
            if (d >= 1 && d <= width) t.Put(x, y, colour);
            else if (lining && d == width + 1) t.Put(x, y, *lining);
        }
    return t;
}

// White, so it is never mistaken for a player's colour, with a dark lining
// that keeps it visible on snow.
Image Cursor() {
    const Rgb lining{24, 24, 28};
    return Outline(2, Rgb{255, 255, 255}, &lining);
}

// An inset band in the marker colour between two dark lines; the ground shows
// through in the middle and along the rim.
Image Territory() {
    Image t(kTileW, kTileH);
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x) {
            if (!InDiamond(x, y)) continue;
            double m = DiamondMeasure(x, y);
            if (m > 18 && m < 20) t.Put(x, y, kOutlineDark);
            else if (m > 20 && m < 26) t.Raw(x, y, kMarker);
            else if (m > 26 && m < 28) t.Put(x, y, kOutlineDark);
        }
    return t;
}

// A flag on a small landing pad, centred on the cell.
Image LandingSite() {
    Image t(kTileW, kTileH);
    Image mask(kTileW, kTileH, Rgb{0, 0, 0});  // white where the marker goes
    const double cx = 32, cy = 20;
    // Pad: an isometric ring.
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x) {
            double dx = (x + 0.5 - cx) / 11.0, dy = (y + 0.5 - cy) / 5.5;
            double d = std::sqrt(dx * dx + dy * dy);
            if (d <= 1.0 && d >= 0.55) mask.Raw(x, y, Rgb{255, 255, 255});
        }
    // Flag cloth to the right of the pole.
    for (int y = 3; y <= 10; ++y)
        for (int x = 33; x <= 33 + 12 - (y == 3 || y == 10 ? 1 : 0); ++x) mask.Raw(x, y, Rgb{255, 255, 255});
    // Dark outline round every marker pixel (8 neighbours), then the marker.
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x) {
            if (mask.Get(x, y).r) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = mask.Inside(x + dx, y + dy) && mask.Get(x + dx, y + dy).r;
            if (near) t.Put(x, y, kOutlineDark);
        }
    // Pole: dark, two pixels wide, from the pad's centre to above the cloth.
    for (int y = 1; y <= int(cy); ++y) {
        t.Put(31, y, kOutlineDark);
        t.Put(32, y, Rgb{70, 66, 60});
    }
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x)
            if (mask.Get(x, y).r) t.Raw(x, y, kMarker);
    return t;
}

}  // namespace

Image MakeTile(int index) {
    switch (index) {
        case 0: return Water(Rgb{12, 30, 82}, Rgb{30, 58, 128}, 0.35, 11);
        case 1: return Water(Rgb{22, 56, 128}, Rgb{40, 88, 168}, 0.45, 12);
        case 2: return Water(Rgb{36, 92, 170}, Rgb{62, 130, 204}, 0.55, 13);
        case 3: return Water(Rgb{64, 142, 196}, Rgb{110, 190, 220}, 0.6, 14);
        case 4: return Sand();
        case 5: return Grass();
        case 6: return Forest();
        case 7: return Rock();
        case 8: return Snow();
        case borderTile: return Border();
        case cursorTile: return Cursor();
        case territoryTile: return Territory();
        case gridTile: return Outline(1, Rgb{16, 16, 16});
        case landingSiteTile: return LandingSite();
    }
    return Image(kTileW, kTileH);
}

Image MakePosRect() {
    Image t(48, 24);
    for (int x = 0; x < 48; ++x) {
        t.Put(x, 0, Rgb{255, 255, 255});
        t.Put(x, 23, Rgb{255, 255, 255});
    }
    for (int y = 0; y < 24; ++y) {
        t.Put(0, y, Rgb{255, 255, 255});
        t.Put(47, y, Rgb{255, 255, 255});
    }
    return t;
}

}  // namespace art
