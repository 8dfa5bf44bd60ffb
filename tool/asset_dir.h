// SPDX-License-Identifier: MIT
// Where mapeditor-tool finds what is installed with it when no option names it:
// the editor's artwork and the drawing library.
#pragma once

#include <string>

// The artwork installed with this program, found from the folder that holds
// it so that a moved installation still works; the build's own artwork when
// the program runs from its build folder, or when where it lies cannot be
// known.
std::string DefaultAssetDir();
// The drawing library beside this program as it is found while it runs:
// the installed one, or the build's for the program in its build folder.
// Code is never loaded from a place compiled in: false with the reason when
// where the program lies cannot be known (its file deleted or replaced
// since it started, no /proc).
bool DrawingLibraryPath(std::string& path, std::string& error);
