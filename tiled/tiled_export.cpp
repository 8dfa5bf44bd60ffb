// SPDX-License-Identifier: MIT
#include "tiled/tiled_export.h"

#include <algorithm>
#include <new>
#include <vector>

#include <sys/stat.h>

#include "files/safe_file.h"
#include "tiled/tiled_import.h"
#include "tiled/tiled_update.h"

namespace {

// Whether `mapName` is a map file of an export that names `imageName`.
bool ExportNamesPicture(const std::string& mapName, TiledFormat format, const std::string& imageName) {
    // Tileset files are never opened and sizes are not checked, so only the map's own text
    // decides.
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
    // Only a map whose "format" property matches tiledFormatName counts as an earlier export.
    if (formatName == nullptr || formatName->value != tiledFormatName) return false;
    for (const TiledTileset& tileset : earlier.tilesets) {
        if (tileset.image == imageName) return true;
    }
    return false;
}

// `updatedNames`: the pictures the file being updated names for our tilesets.
bool MayReplacePicture(const std::string& stem, const std::string& pictureName,
                       const std::vector<std::string>& updatedNames) {
    struct stat picture;
    // A name that cannot be stat'ed is treated as free to write.
    if (stat(pictureName.c_str(), &picture) != 0) return true;
    // The map names its pictures relative to its folder. For example, "out/a.png" is looked up as
    // "a.png".
    const std::string imageName = pictureName.substr(FolderOf(pictureName).size());
    if (std::find(updatedNames.begin(), updatedNames.end(), imageName) != updatedNames.end()) return true;
    return ExportNamesPicture(stem + ".tmx", TiledFormat::Tmx, imageName) ||
           ExportNamesPicture(stem + ".tmj", TiledFormat::Tmj, imageName);
}

// The pictures first, then the map text: the map never names a picture that is not there.
bool WriteExportFiles(const TiledExport& exported, const TileArtwork& artwork, const std::string& outName,
                      const std::string& mapText, const std::vector<std::string>& updatedNames,
                      PngCompression compression, std::string& error) {
    // Drops the four-character ".tmx" or ".tmj". For example, "out/m.tmj" gives "out/m", and both
    // "out/m.tmx" and "out/m.tmj" are consulted.
    const std::string stem = outName.substr(0, outName.size() - 4);
    // Every picture is checked before any is written, so a refusal leaves all files as they were.
    for (const TilesetPicture& picture : exported.pictures) {
        if (!MayReplacePicture(stem, picture.fileName, updatedNames)) {
            error = picture.fileName + ": the file exists and is no tileset picture of an earlier export to " +
                    outName + ": move it away or export under another name";
            return false;
        }
    }
    for (const TilesetPicture& picture : exported.pictures) {
        // WriteTilesetPicture's reason is prefixed with the picture's name.
        if (!WriteTilesetPicture(picture, artwork, picture.fileName, error, compression)) {
            error = picture.fileName + ": " + error;
            return false;
        }
    }
    if (WriteFileSafely(outName.c_str(), mapText, error)) return true;
    error = outName + ": " + error;
    return false;
}

}  // namespace

bool WriteTiledExport(const TiledExport& exported, const TileArtwork& artwork, const std::string& outName,
                      TiledFormat format, PngCompression compression, std::string& error) {
    // A fresh export has no file being updated, so only an earlier export's map can allow
    // replacing a picture.
    return WriteExportFiles(exported, artwork, outName, FormatTiledMap(exported.map, format), {}, compression, error);
}

bool UpdateTiledExport(const TiledExport& exported, const TileArtwork& artwork, const std::string& outName,
                       TiledFormat format, PngCompression compression, bool& refused, std::string& error) {
    // Stays true through reading and updating, the steps that write nothing. It is cleared only
    // just before the writes.
    refused = true;
    std::string oldText, newText;
    std::vector<std::string> oldImages;
    if (!ReadTiledText(outName, FileKinds::RegularOnly, oldText, error)) {
        error = outName + ": " + error;
        return false;
    }
    // Running out of memory on a large file is a refusal like any other.
    try {
        if (!UpdateTiledText(oldText, format, exported, newText, oldImages, error)) {
            error = outName + ": " + error;
            return false;
        }
    } catch (const std::bad_alloc&) {
        error = outName + ": not enough memory to update the file";
        return false;
    }
    // The old text is released before the pictures are written, lowering peak memory.
    oldText = std::string();
    refused = false;
    // Pictures named by the file being updated are passed on, so they may be replaced.
    return WriteExportFiles(exported, artwork, outName, newText, oldImages, compression, error);
}
