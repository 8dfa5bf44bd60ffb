// SPDX-License-Identifier: MIT
#include "analysis/map_noise.h"

#include <algorithm>

namespace {

// Positions inside a lattice square are kept in 1/fractionOne parts.
constexpr int32_t fractionBits = 8;
constexpr int32_t fractionOne = 1 << fractionBits;

// Smoothstep on 0 .. fractionOne, as a weight 0 .. fractionOne.
int32_t Ease(int32_t f) { return f * f * (3 * fractionOne - 2 * f) / (fractionOne * fractionOne); }

// Adds one layer of value noise times `weight`: random values on a lattice
// with a whole number of points round the map (so it wraps with no seam),
// blended smoothly between them.
void AddOctave(GridSize grid, uint64_t seed, int scale, int32_t weight, std::vector<int32_t>& sum) {
    Random random{seed};
    const int around = std::max(2, int(grid.width) / std::max(1, scale));
    const int rowsApart = 2 * std::max(1, scale);
    const int down = int(grid.height) / rowsApart + 3;
    const int64_t shiftX = random.Below(uint32_t(fractionOne) * uint32_t(around));
    const int64_t shiftY = random.Below(fractionOne);
    std::vector<int32_t> lattice(size_t(around) * size_t(down));
    for (int32_t& value : lattice) value = int32_t(random.Next() >> 48);
    // Where each column and each row falls between lattice points, worked out once.
    struct Place {
        uint32_t first, second;  // lattice indices
        int32_t weight;          // of the second, 0 .. fractionOne
    };
    std::vector<Place> columns(grid.width), rows(grid.height);
    for (int x = 0; x < grid.width; ++x) {
        const int64_t fx = int64_t(x) * around * fractionOne / grid.width + shiftX;
        const uint32_t x0 = uint32_t((fx >> fractionBits) % around);
        columns[size_t(x)] = Place{x0, (x0 + 1) % uint32_t(around), Ease(int32_t(fx & (fractionOne - 1)))};
    }
    for (int y = 0; y < grid.height; ++y) {
        const int64_t fy = int64_t(y) * fractionOne / rowsApart + shiftY;
        const uint32_t y0 = uint32_t(fy >> fractionBits);
        rows[size_t(y)] = Place{y0 * uint32_t(around), (y0 + 1) * uint32_t(around), Ease(int32_t(fy & (fractionOne - 1)))};
    }
    for (size_t cell = 0; cell < sum.size(); ++cell) {
        const GridPoint p = CellPoint(grid, cell);
        const Place& c = columns[size_t(p.x)];
        const Place& r = rows[size_t(p.y)];
        const int32_t* upper = &lattice[r.first];
        const int32_t* lower = &lattice[r.second];
        const int32_t top = upper[c.first] + (upper[c.second] - upper[c.first]) * c.weight / fractionOne;
        const int32_t bottom = lower[c.first] + (lower[c.second] - lower[c.first]) * c.weight / fractionOne;
        sum[cell] += (top + (bottom - top) * r.weight / fractionOne) * weight;
    }
}

}  // namespace

uint64_t Random::Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Random::Below(uint32_t n) { return uint32_t(((Next() >> 32) * uint64_t(n)) >> 32); }

uint64_t Hash(uint64_t a, uint64_t b) {
    Random r{a ^ (b * 0xD6E8FEB86659FD93ull)};
    return r.Next();
}

std::vector<int32_t> FractalNoise(GridSize grid, uint64_t seed, int scale, int octaves) {
    std::vector<int32_t> noise(size_t(grid.width) * (grid.height / 2), 0);
    // Weights 2^(octaves-1) .. 1; their sum brings the total back to 0 .. noiseTop.
    int32_t weight = 1 << (octaves - 1), total = 0;
    // 9/16 rather than 1/2, so that the layers' lattices do not line up.
    for (int octave = 0; octave < octaves; ++octave, weight /= 2) {
        AddOctave(grid, Hash(seed, uint64_t(octave)), std::max(1, scale), weight, noise);
        total += weight;
        scale = scale * 9 / 16;
    }
    for (int32_t& value : noise) value /= total;
    // Sums of layers gather round the middle: stretch the middle half over the whole range.
    for (int32_t& value : noise) value = std::clamp((value - noiseHalf) * 2 + noiseHalf, 0, noiseTop);
    return noise;
}
