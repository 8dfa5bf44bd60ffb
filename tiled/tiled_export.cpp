// SPDX-License-Identifier: MIT
#include "tiled/tiled_export.h"

#include <sys/stat.h>

#include "files/safe_file.h"
#include "tiled/tiled_import.h"

namespace {

// Whether `mapName` is a map file of an export that names `imageName`.
bool ExportNamesPicture(const std::string& mapName, TiledFormat format, const std::string& imageName) {
    std::string text, error;
    if (!ReadTiledText(mapName, FileKinds::RegularOnly, text, error)) return false;
    TiledMap earlier;
    const TilesetFileReader noFiles = [](const std::string&, std::string&, std::string& why) {
        why = "not read";
        return false;
    };
    const TiledSizeCheck anySize = [](int, int, std::string&) { return true; };
    if (!ReadTiledMap(std::move(text), format, noFiles, anySize, earlier, error)) return false;
    const TiledProperty* formatName = FindProperty(earlier.properties, "format");
    if (formatName == nullptr || formatName->value != tiledFormatName) return false;
    for (const TiledTileset& tileset : earlier.tilesets) {
        if (tileset.image == imageName) return true;
    }
    return false;
}

bool MayReplacePicture(const std::string& stem, const std::string& pictureName) {
    struct stat picture;
    if (stat(pictureName.c_str(), &picture) != 0) return true;
    const std::string imageName = pictureName.substr(FolderOf(pictureName).size());
    return ExportNamesPicture(stem + ".tmx", TiledFormat::Tmx, imageName) ||
           ExportNamesPicture(stem + ".tmj", TiledFormat::Tmj, imageName);
}

}  // namespace

bool WriteTiledExport(const TiledExport& exported, const TileArtwork& artwork, const std::string& outName,
                      TiledFormat format, PngCompression compression, std::string& error) {
    const std::string stem = outName.substr(0, outName.size() - 4);
    for (const TilesetPicture& picture : exported.pictures) {
        if (!MayReplacePicture(stem, picture.fileName)) {
            error = picture.fileName + ": the file exists and is no tileset picture of an earlier export to " +
                    outName + ": move it away or export under another name";
            return false;
        }
    }
    for (const TilesetPicture& picture : exported.pictures) {
        if (!WriteTilesetPicture(picture, artwork, picture.fileName, error, compression)) {
            error = picture.fileName + ": " + error;
            return false;
        }
    }
    if (WriteFileSafely(outName.c_str(), FormatTiledMap(exported.map, format), error)) return true;
    error = outName + ": " + error;
    return false;
}
