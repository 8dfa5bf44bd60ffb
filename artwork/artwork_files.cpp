// SPDX-License-Identifier: MIT
#include "artwork/artwork_files.h"

#include <sys/stat.h>

#include "artwork/tiles.h"

std::string TerrainFile(int index) { return std::string(terrainFolder) + "/" + std::to_string(index) + ".png"; }

std::string ArtworkPath(const char* dir, const std::string& name) {
    // A dir of "." gives the bare name, so names in the working folder compare equal to the
    // entries of ArtworkFileNames.
    return std::string(dir) == "." ? name : std::string(dir) + "/" + name;
}

std::vector<std::string> ArtworkFileNames() {
    std::vector<std::string> names = {introFile, guiFile, posrectFile};
    for (int i = 0; i < terrainTileCount; ++i) names.push_back(TerrainFile(i));
    names.push_back(playerColoursFile);
    for (const char* file : {fontIniFile, fontRawFile, fontDatFile}) names.push_back(std::string(fontFolder) + "/" + file);
    return names;
}

bool IsArtworkFile(const char* name, const char* dir) {
    const std::vector<std::string> artwork = ArtworkFileNames();
    // Names are compared as strings only when dir is ".", since the list holds paths relative to
    // the artwork folder.
    if (std::string(dir) == ".") {
        for (const std::string& file : artwork) {
            if (file == name) return true;
        }
    }
    // Another name for the same file: a link, as in a folder whose artwork
    // is linked to an installed copy.
    struct stat target;
    // A name that cannot be stat'd, for example one that does not exist, is never artwork;
    // otherwise a file with the same device and inode as any artwork file under dir counts.
    if (stat(name, &target) != 0) return false;
    for (const std::string& file : artwork) {
        struct stat own;
        if (stat(ArtworkPath(dir, file).c_str(), &own) == 0 && own.st_dev == target.st_dev &&
            own.st_ino == target.st_ino)
            return true;
    }
    return false;
}
