// SPDX-License-Identifier: MIT
// What every generated map promises, checked the same way by the generator's
// tests and by the sweep over many seeds.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/map_generator.h"

constexpr LandLayout allLayouts[] = {LandLayout::islands, LandLayout::continents, LandLayout::pangaea};

std::string Describe(const GenerateRequest& r);
GenerateRequest Request(int width, int height, int players, uint32_t seed, int water,
                        LandLayout layout = LandLayout::continents);
// The map as its file holds it.
std::string Text(const SizedMap& g);
// Everything a generated map promises, checked on the map as its file holds
// it and measured afresh, against the bars as decimals (gtest expectations).
void ExpectGoodMap(const GenerateRequest& r, const SizedMap& g);
// Generates the request and checks the map; false, with a test failure,
// when the request is refused.
bool GenerateGoodMap(const GenerateRequest& r, SizedMap& g);
