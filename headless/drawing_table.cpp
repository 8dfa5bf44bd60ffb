// SPDX-License-Identifier: MIT
// The table mapeditor-tool finds in the drawing library it loads (the other
// side of it is tool/drawing_loader.cpp).
#include "pictures/drawing_table.h"

#include "headless/headless_drawing.h"
#include "headless/map_picture.h"

namespace {

// The drawing state is allocated here and handed out as an opaque handle; on failure it is deleted
// and null is returned with the reason.
HeadlessDrawing* Start(const char* assetDir, std::string& error) {
    HeadlessDrawing* drawing = new HeadlessDrawing;
    if (StartHeadlessDrawing(assetDir, *drawing, error)) return drawing;
    delete drawing;
    return nullptr;
}

// This reverses Start: SDL and the tiles are stopped, then the handle is freed.
void Stop(HeadlessDrawing* drawing) {
    StopHeadlessDrawing(*drawing);
    delete drawing;
}

PictureSize SizeOf(GridSize grid, bool minimap) { return minimap ? MinimapPictureSize(grid) : MapPictureSize(grid); }

// A minimap uses neither the artwork nor the grid flag.
bool Draw(HeadlessDrawing* drawing, const SizedMap& map, bool grid, bool minimap, const PictureRows& rows,
          std::string& error) {
    return minimap ? DrawMinimapPicture(map, rows, error) : DrawMapPicture(map, ArtworkOf(*drawing), grid, rows, error);
}

// The fields follow the declaration order of DrawingLibrary, with drawingTableVersion first.
const DrawingLibrary library = {drawingTableVersion, Start, Stop, SizeOf, Draw};

}  // namespace

// Default visibility exports this name from the shared library even when other symbols are built
// hidden.
__attribute__((visibility("default"))) const DrawingLibrary* MapDrawingLibrary() { return &library; }
