// Checks on the names of the files a command writes, so that a slip of the
// keyboard cannot turn a map into a picture or a picture into a map.
#pragma once

#include <string>

// Whether the name ends in ".png", in any case.
bool EndsWithPng(const std::string& name);
// Whether both names lead to one existing file.
bool SameFile(const std::string& a, const std::string& b);
