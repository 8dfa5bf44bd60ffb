// SPDX-License-Identifier: MIT
#include "pictures/picture_file.h"

bool WritePicture(const DrawingLibrary& library, HeadlessDrawing* drawing, const SizedMap& map, const char* fileName,
                  const PictureChoice& choice, std::string& error) {
    const PictureSize size = library.pictureSize(map.grid, choice.minimap);
    PngFile png = CreatePng(fileName, size.width, size.height, error, PngPixels::Rgb, choice.compression);
    if (!png) return false;
    const PictureRows rows = [&](const uint8_t* data, int count, size_t stride) {
        return png.WriteRows(data, count, stride, error);
    };
    if (!library.draw(drawing, map, choice.grid, choice.minimap, rows, error)) return false;
    return png.Commit(error);
}
