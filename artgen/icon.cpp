// SPDX-License-Identifier: MIT
#include "artgen/icon.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "artgen/raster.h"

namespace art {
namespace {

// The block, in units of the icon's side (0..1, y down): a 2:1 diamond on
// top and two side faces below its lower edges.
constexpr double kCentreX = 0.5, kCentreY = 0.5;
constexpr double kHalfW = 0.47, kHalfH = 0.25;
constexpr double kThickness = 0.12;
constexpr int kCells = 6;

// Heights of the top face's cells (-3..5, like a map), an island whose
// slopes climb one level per cell. Row index follows a (towards the lower
// right edge), column index b (towards the upper right edge).
constexpr int kHeights[kCells][kCells] = {
    {-3, -2, -1, -1, -2, -3},
    {-2, 0, 1, 1, 0, -2},
    {-1, 1, 2, 3, 2, 0},
    {-1, 1, 3, 5, 3, 1},
    {-2, 0, 2, 4, 2, 0},
    {-3, -1, 0, 1, 0, -2},
};

// The middle colour of each height's tile, so the icon reads like the map.
Rgb HeightColour(int height) {
    static const Rgb colours[9] = {
        {21, 44, 105},  {31, 72, 148},  {49, 111, 187}, {87, 166, 208}, {212, 193, 135},
        {92, 154, 58},  {43, 97, 40},   {136, 130, 122}, {242, 245, 250},
    };
    return colours[std::clamp(height + 3, 0, 8)];
}

constexpr Rgb kOutline{28, 24, 22};
constexpr Rgb kLeftSide{132, 94, 58};
constexpr Rgb kRightSide{92, 64, 40};
constexpr Rgb kFlag{226, 34, 34};
constexpr Rgb kPole{60, 56, 52};
constexpr Rgb kCursor{255, 255, 255};

struct Point {
    double x, y;
};

// Signed distance from p to the line through a and b, positive on the left
// when walking from a to b on the screen (outside, for a polygon listed
// clockwise as it appears with y down).
double SideDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return ((p.x - a.x) * dy - (p.y - a.y) * dx) / std::hypot(dx, dy);
}

// Whether p lies inside the convex polygon grown outward by `margin`.
template <size_t N>
bool InsideConvex(Point p, const Point (&poly)[N], double margin) {
    for (size_t i = 0; i < N; ++i)
        if (SideDistance(p, poly[i], poly[(i + 1) % N]) > margin) return false;
    return true;
}

struct Sample {
    bool covered = false;
    Rgb colour{0, 0, 0};
};

// What the icon shows at point p; `pixel` is the size of one pixel in icon
// units, so lines stay at least a pixel wide on the small sizes.
Sample Look(Point p, double pixel, int size) {
    const Point top{kCentreX, kCentreY - kHalfH}, right{kCentreX + kHalfW, kCentreY};
    const Point bottom{kCentreX, kCentreY + kHalfH}, left{kCentreX - kHalfW, kCentreY};
    const Point rightLow{right.x, right.y + kThickness}, bottomLow{bottom.x, bottom.y + kThickness};
    const Point leftLow{left.x, left.y + kThickness};
    const Point silhouette[6] = {top, right, rightLow, bottomLow, leftLow, left};
    const double outline = std::max(pixel * 0.75, 0.01);

    // The landing-site flag on the peak, cell (3, 3), drawn over everything
    // else; that cell's centre lies on the middle row of the face.
    const Point base{kCentreX + ((3.5 + 3.5) / kCells - 1) * kHalfW, kCentreY};
    const double poleHalf = std::max(pixel * 0.5, 0.012);
    const double poleTop = base.y - 0.4;
    const Point cloth[4] = {{base.x, poleTop}, {base.x + 0.2, poleTop + 0.035},
                            {base.x + 0.2, poleTop + 0.135}, {base.x, poleTop + 0.13}};
    // Below 32 pixels an outline would swallow the cloth.
    const double clothLine = size >= 32 ? outline : 0;
    if (InsideConvex(p, cloth, 0))
        return {true, InsideConvex(p, cloth, -clothLine) ? kFlag : kOutline};
    if (p.y >= poleTop - poleHalf && p.y <= base.y && std::fabs(p.x - base.x) <= poleHalf) return {true, kPole};
    if (InsideConvex(p, cloth, clothLine)) return {true, kOutline};

    const double s = (p.x - kCentreX) / kHalfW, r = (p.y - kCentreY) / kHalfH;
    if (std::fabs(s) + std::fabs(r) < 1) {
        const double a = (s + r + 1) / 2 * kCells, b = (s - r + 1) / 2 * kCells;
        const int i = std::clamp(int(a), 0, kCells - 1), j = std::clamp(int(b), 0, kCells - 1);
        // Distances in icon units to the cell's borders and the face's rim.
        const double step = 2 * kHalfW * kHalfH / std::hypot(kHalfW, kHalfH) / kCells;
        const double da = std::min(a - std::floor(a), std::ceil(a) - a) * step;
        const double db = std::min(b - std::floor(b), std::ceil(b) - b) * step;
        const double rim = std::min({a, b, kCells - a, kCells - b}) * step;
        if (rim < outline * 0.7) return {true, kOutline};
        // The editor's white cursor with its dark lining, on a grassy cell.
        if (size >= 32 && i == 2 && j == 2) {
            const double inCell = std::min({a - 2, b - 2, 3 - a, 3 - b}) * step;
            if (inCell < 1.2 * pixel + 0.008) return {true, kCursor};
            if (inCell < 2.2 * pixel + 0.012) return {true, kOutline};
        }
        Rgb colour = HeightColour(kHeights[i][j]);
        // A faint grid where there is room for it, as with G in the editor.
        if (size >= 48 && std::min(da, db) < pixel * 0.5) colour = Shade(colour, 0.78);
        return {true, colour};
    }
    if (InsideConvex(p, silhouette, 0)) {
        // The rim between the top and the sides is marked, and the sides get
        // a lighter strip just under it like a cut through the ground.
        const double under = -(p.x < kCentreX ? SideDistance(p, left, bottom) : SideDistance(p, bottom, right));
        if (under < outline * 0.6) return {true, kOutline};
        Rgb side = p.x < kCentreX ? kLeftSide : kRightSide;
        if (under > 0 && under < kThickness * 0.35) side = Shade(side, 1.18);
        return {true, side};
    }
    if (InsideConvex(p, silhouette, outline)) return {true, kOutline};
    return {};
}

}  // namespace

IconImage MakeIcon(int size) {
    IconImage icon;
    icon.size = size;
    icon.rgba.assign(size_t(size) * size * 4, 0);
    const int k = 5;  // k x k samples per pixel smooth the edges
    const double pixel = 1.0 / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < k; ++sy)
                for (int sx = 0; sx < k; ++sx) {
                    const Point p{(x + (sx + 0.5) / k) * pixel, (y + (sy + 0.5) / k) * pixel};
                    const Sample sample = Look(p, pixel, size);
                    if (!sample.covered) continue;
                    ++covered;
                    r += sample.colour.r;
                    g += sample.colour.g;
                    b += sample.colour.b;
                }
            uint8_t* out = &icon.rgba[(size_t(y) * size + x) * 4];
            if (covered == 0) continue;
            out[0] = uint8_t(Clamp8(r / covered));
            out[1] = uint8_t(Clamp8(g / covered));
            out[2] = uint8_t(Clamp8(b / covered));
            out[3] = uint8_t(Clamp8(255.0 * covered / (k * k)));
        }
    return icon;
}

bool WriteIcons(const std::string& dir, const std::string& name) {
    auto makeDir = [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; };
    std::string path = dir;
    if (!makeDir(path) || !makeDir(path += "/hicolor")) return false;
    for (int size : kIconSizes) {
        const std::string sizeDir = path + "/" + std::to_string(size) + "x" + std::to_string(size);
        if (!makeDir(sizeDir) || !makeDir(sizeDir + "/apps")) return false;
        const IconImage icon = MakeIcon(size);
        if (!WritePngRgba(sizeDir + "/apps/" + name + ".png", size, size, icon.rgba)) return false;
    }
    return true;
}

}  // namespace art
