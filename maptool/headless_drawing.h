// The editor's drawing without a display: SDL on its dummy video driver and
// the editor's artwork loaded from a folder.
#pragma once

#include <string>

// False with a one-line reason when SDL cannot start or the artwork in
// `assetDir` cannot be loaded.
bool StartHeadlessDrawing(const char* assetDir, std::string& error);
void StopHeadlessDrawing();
