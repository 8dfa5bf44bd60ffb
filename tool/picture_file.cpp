// SPDX-License-Identifier: MIT
#include "tool/picture_file.h"

#include "drawing/map_picture.h"
#include "pictures/png_file.h"

bool WritePicture(const SizedMap& map, const MapArtwork& art, const char* fileName, bool grid, bool minimap,
                  std::string& error) {
    const PictureSize size = minimap ? MinimapPictureSize(map.grid) : MapPictureSize(map.grid);
    PngFile png = CreatePng(fileName, size.width, size.height, error);
    if (!png) return false;
    const PictureRows rows = [&](const uint8_t* data, int count, size_t stride) {
        return png.WriteRows(data, count, stride, error);
    };
    if (!(minimap ? DrawMinimapPicture(map, rows, error) : DrawMapPicture(map, art, grid, rows, error))) return false;
    return png.Commit(error);
}
