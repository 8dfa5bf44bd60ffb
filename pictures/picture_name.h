// SPDX-License-Identifier: MIT
// The names pictures are written under: they end in ".png", and nothing else
// does, so a slip of the keyboard can never turn a map into a picture or a
// picture into a map.
#pragma once

#include <string>

// Whether `name` ends in ".png" (in any case) after at least one character.
bool HasPictureName(const std::string& name);
// False with a reason when `pictureName` does not end in ".png" or leads to
// the file `mapName` names.
bool IsFitPictureName(const std::string& mapName, const std::string& pictureName, std::string& error);
