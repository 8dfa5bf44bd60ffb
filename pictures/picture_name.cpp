// SPDX-License-Identifier: MIT
#include "pictures/picture_name.h"

#include <strings.h>
#include <sys/stat.h>

// The name must be longer than four characters, so ".png" alone is refused; strcasecmp lets
// "a.PNG" pass too.
bool HasPictureName(const std::string& name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".png") == 0;
}

bool IsFitPictureName(const std::string& mapName, const std::string& pictureName, std::string& error) {
    if (!HasPictureName(pictureName)) {
        error = "the picture's name must end in .png: " + pictureName;
        return false;
    }
    // The same device and inode mean one file, whatever path or link reaches it; if either stat
    // fails, as for a picture not yet written, the name passes.
    struct stat map, picture;
    if (stat(mapName.c_str(), &map) == 0 && stat(pictureName.c_str(), &picture) == 0 &&
        map.st_dev == picture.st_dev && map.st_ino == picture.st_ino) {
        error = "the picture would replace the map: " + pictureName;
        return false;
    }
    return true;
}
