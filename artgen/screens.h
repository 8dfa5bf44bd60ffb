// SPDX-License-Identifier: MIT
// The full-screen pictures: the frame laid over every screen, the intro
// screen, and the player colour table.
#pragma once

#include <string>

#include "artgen/raster.h"
#include "artgen/text.h"

namespace art {

extern const char* const kEditorName;

Image MakeGui(const TextPainter& text);
Image MakeIntro(const TextPainter& text, const Image* tiles);
constexpr int kPlayerCount = playerColourCount;
extern const Rgb kPlayerColours[kPlayerCount];
bool WritePlayerColours(const std::string& path);

}  // namespace art
