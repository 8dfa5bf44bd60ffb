// SPDX-License-Identifier: MIT
// mapeditor-tool's commands. Each lives in its own *_command.cpp and is listed once
// in the table of tool/commands.cpp, which the dispatcher and --help read.
#pragma once

#include <string>
#include <vector>

#include "tool/command_files.h"
#include "tool/command_line.h"

struct Command {
    // "info"; commands of two words ("heights export") share their first
    // word with the others of their group.
    const char* name;
    const char* usage;        // the arguments after the name, as --help shows them
    const char* description;  // what it does and its options, each line indented
    std::vector<OptionRule> options;
    // The files it reads and writes: the outputs are checked before it runs.
    std::vector<FileArgument> files;
    // Runs with the words and options after the name; returns the exit status.
    int (*run)(const Arguments& arguments);
};

extern const Command infoCommand;
extern const Command checkCommand;
extern const Command renderCommand;
extern const Command balanceCommand;
extern const Command generateCommand;
extern const Command heightsExportCommand;
extern const Command heightsImportCommand;
extern const Command diffCommand;
extern const Command tiledExportCommand;
extern const Command tiledImportCommand;

// Runs mapeditor-tool with the words after its name; returns the exit status.
int RunTool(const std::vector<std::string>& words);
// The whole --help text.
std::string HelpText();
