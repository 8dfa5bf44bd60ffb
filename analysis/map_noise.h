// SPDX-License-Identifier: MIT
// Randomness the generator can repeat byte for byte on any machine: a small
// random number generator of its own and value noise in whole numbers, which
// wraps round the map's columns as the map does.
#pragma once

#include <cstdint>
#include <vector>

#include "map/map_model.h"

// Noise values run 0 .. noiseTop; noiseHalf is their middle.
constexpr int32_t noiseTop = 65535;
constexpr int32_t noiseHalf = 32768;

// splitmix64: small, fast and the same everywhere.
struct Random {
    uint64_t state;
    uint64_t Next();
    // 0 .. n - 1, for n > 0.
    uint32_t Below(uint32_t n);
};

uint64_t Hash(uint64_t a, uint64_t b);

// Fractal value noise, one value per cell, 0 .. noiseTop: `octaves` layers,
// the first with lattice points about `scale` columns (2 * scale rows, as wide
// on screen) apart, each next one at a little over half the spacing and half
// the weight. Each layer is shifted by a random fraction of its spacing, so
// that no two layers share a lattice line.
std::vector<int32_t> FractalNoise(GridSize grid, uint64_t seed, int scale, int octaves);
