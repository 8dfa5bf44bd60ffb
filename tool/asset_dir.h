// SPDX-License-Identifier: MIT
// Where mapeditor-tool finds what is installed with it when no option names it:
// the editor's artwork and the drawing library.
#pragma once

#include <string>

// The artwork installed with this program, found from the folder that holds
// it so that a moved installation still works; the build's own artwork when
// the program runs from its build folder.
std::string DefaultAssetDir();
// The drawing library, found the same way.
std::string DrawingLibraryPath();
