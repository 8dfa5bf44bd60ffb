// SPDX-License-Identifier: MIT
// The files a command reads and writes, as its entry in the table of
// commands names them, and the checks every file it writes gets before the
// command runs, so that no command can leave one out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tool/command_line.h"

enum class FileRole : uint8_t { Input, Output };

enum class FileKind : uint8_t {
    Map,       // a ".map" file: never named like a picture or a Tiled file
    Picture,   // a PNG picture: named "*.png"
    TiledMap,  // "*.tmx" or "*.tmj"; written with its tileset pictures beside it
};

struct FileArgument {
    FileRole role;
    FileKind kind;
    const char* option;  // the option whose value names the file; null: a word
    size_t word = 0;     // which word names it, when `option` is null
    // An input the output may replace: the map a command brings changes
    // back onto, read whole before anything is written.
    bool replaceable = false;
};

// Checks the files of a command line before anything is read or written:
// no name may be empty; each output must be named by its kind's rule, must
// not be standard output, nor lead, by whatever path or links, to one of the
// editor's artwork files or where one would be made (in the working folder,
// the --assets folder and the artwork folder the tool uses itself), nor,
// through links, to the same file as one of the inputs (but a replaceable
// one). Files the command line does not name are passed over (the command
// itself says what is missing). False with the reason.
bool CheckCommandFiles(const char* command, const std::vector<FileArgument>& files, const Arguments& args,
                       std::string& error);
