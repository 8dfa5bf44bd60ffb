// SPDX-License-Identifier: MIT
// The table of the map's drawing library, the interface between the library
// (headless/drawing_table.cpp) and the program that loads it
// (tool/drawing_loader.h). The drawing lives in a library of its own, loaded
// only by the commands that draw: SDL and the dozens of libraries it pulls in
// would otherwise cost every command their loading at start-up.
#pragma once

#include <cstdint>
#include <string>

#include "map/map_model.h"
#include "pictures/picture_rows.h"

// SDL started headless and the artwork loaded, as the library keeps them.
struct HeadlessDrawing;

// The layout of the table below; any change to it takes the next number,
// so that a program never calls into a table it reads otherwise.
constexpr uint32_t drawingTableVersion = 1;

// What the library offers, handed out by the function it exports under the
// name drawingLibraryEntry.
struct DrawingLibrary {
    // drawingTableVersion as the library was built: the first member in
    // every layout, checked before anything else is used.
    uint32_t version;
    // Starts SDL on its dummy video driver and loads the terrain tiles and
    // player colours of `assetDir`; null with a one-line reason, nothing
    // left started.
    HeadlessDrawing* (*start)(const char* assetDir, std::string& error);
    void (*stop)(HeadlessDrawing* drawing);
    // The size of the map view's picture or, with `minimap`, the minimap's.
    PictureSize (*pictureSize)(GridSize grid, bool minimap);
    // Draws it into `rows` a band at a time, the grid too when asked; false
    // with a reason.
    bool (*draw)(HeadlessDrawing* drawing, const SizedMap& map, bool grid, bool minimap, const PictureRows& rows,
                 std::string& error);
};

// The function the library exports under the name drawingLibraryEntry;
// programs that link the library's code call it directly.
extern "C" const DrawingLibrary* MapDrawingLibrary();
constexpr char drawingLibraryEntry[] = "MapDrawingLibrary";
