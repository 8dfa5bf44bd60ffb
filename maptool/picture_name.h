// The checks a picture's file name passes before anything is drawn.
#pragma once

#include <string>

// Whether `name` ends in ".png", in any case: the name of a picture, never of a map.
bool HasPictureName(const std::string& name);

// False with a reason when `pictureName` does not end in ".png" (so a slip
// of the keyboard cannot turn a map into a picture) or leads to the file
// `mapName` names.
bool IsFitPictureName(const std::string& mapName, const std::string& pictureName, std::string& error);
