// The full-screen pictures: the frame laid over every screen, the intro
// screen, and the player colour table.
#pragma once

#include <string>

#include "artwork/raster.h"
#include "artwork/text.h"

namespace art {

extern const char* const kEditorName;

Image MakeGui(const TextPainter& text);
Image MakeIntro(const TextPainter& text, const Image* tiles);
constexpr int kPlayerCount = 32;
extern const Rgb kPlayerColours[kPlayerCount];
bool WritePlayerColours(const std::string& path);

}  // namespace art
