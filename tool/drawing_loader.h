// SPDX-License-Identifier: MIT
// Finding and loading the map's drawing library at run time.
#pragma once

#include <string>

#include "pictures/drawing_table.h"

// Loads the library installed with this program (the build's own, for the
// program in the build folder); null with a reason. It stays loaded until
// the program ends.
const DrawingLibrary* LoadDrawingLibrary(std::string& error);
