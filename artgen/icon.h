// SPDX-License-Identifier: MIT
// The application icon for desktop menus: a block of map in the editor's
// own terrain colours, a cursor on one cell and a landing-site flag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// The sizes a desktop theme asks for most (hicolor's NxN folders).
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

struct IconImage {
    int size = 0;
    std::vector<uint8_t> rgba;  // size x size pixels, row by row, straight alpha
};

IconImage MakeIcon(int size);

// Writes hicolor/NxN/apps/<name>.png under `dir` for every size above.
bool WriteIcons(const std::string& dir, const std::string& name);

}  // namespace art
