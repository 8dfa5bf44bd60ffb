#include "maptool/picture_file.h"

#include "maptool/map_picture.h"
#include "maptool/png_file.h"

bool WritePicture(const ParsedMap& map, const char* fileName, bool grid, bool minimap, std::string& error) {
    const PictureSize size = minimap ? MinimapPictureSize(map) : MapPictureSize(map);
    PngFile* png = CreatePng(fileName, size.width, size.height, error);
    if (png == nullptr) return false;
    const PictureRows rows = [&](const uint8_t* data, int count, size_t stride) {
        return WritePngRows(png, data, count, stride, error);
    };
    if (!(minimap ? DrawMinimapPicture(map, rows, error) : DrawMapPicture(map, grid, rows, error))) {
        AbandonPng(png);
        return false;
    }
    return FinishPng(png, error);
}
