// SPDX-License-Identifier: MIT
#include "pictures/heightmap_file.h"

#include <vector>

#include "analysis/heightmap.h"
#include "pictures/png_read.h"

bool WriteHeightmap(const SizedMap& map, const char* fileName, long& clamped, std::string& error,
                    PngCompression compression) {
    if (!HoldsAllCells(map)) {
        error = "The map's size cannot be drawn";
        return false;
    }
    const std::vector<uint8_t> greys = GreysOfHeights(map, clamped);
    PngFile png = CreatePng(fileName, map.grid.width, map.grid.height / 2, error, PngPixels::Grey, compression);
    return png && png.WriteRows(greys.data(), map.grid.height / 2, map.grid.width, error) && png.Commit(error);
}

bool ImportHeightmap(const char* fileName, int players, SizedMap& out, long& relevelled, std::string& error) {
    GreyPicture picture;
    if (!ReadGreyPng(fileName, FitsAMap, picture, error)) return false;
    relevelled = MapOfGreys(picture.width, picture.height, picture.pixels, players, out);
    return true;
}

bool ImportHeightmapOnto(const char* fileName, const SizedMap& base, SizedMap& out, long& relevelled,
                         std::string& error) {
    GreyPicture picture;
    return ReadGreyPng(fileName, FitsAMap, picture, error) &&
           LayGreysOnto(picture.width, picture.height, picture.pixels, base, out, relevelled, error);
}
