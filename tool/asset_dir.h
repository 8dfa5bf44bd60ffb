// SPDX-License-Identifier: MIT
// Where maptool finds the editor's artwork when --assets names no folder.
#pragma once

#include <string>

// The artwork installed with this program, found from the folder that holds
// it so that a moved installation still works; the build's own artwork when
// the program runs from its build folder.
std::string DefaultAssetDir();
