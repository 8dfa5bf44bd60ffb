// SPDX-License-Identifier: MIT
// --compression, taken by every command that writes a picture.
#pragma once

#include <string>

#include "pictures/png_file.h"
#include "tool/command_line.h"

constexpr OptionRule compressionOption{"--compression", true,
                                       "  --compression\n"
                                       "             fast (the default) or small: pictures a fifth to a half\n"
                                       "             smaller, for sharing, written many times slower"};

// "fast" (also when the option is missing) or "small"; false with the
// reason for any other value.
bool ReadCompression(const Arguments& args, PngCompression& compression, std::string& error);
