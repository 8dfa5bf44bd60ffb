// maptool's subcommands. Each lives in its own *_command.cpp and is listed
// once in main.cpp's table, which --help is made from.
#pragma once

#include <string>
#include <vector>

struct Subcommand {
    const char* name;
    const char* usage;        // the arguments after the name, as --help shows them
    const char* description;  // what it does and its options, each line indented
    // Runs with the words after the name; returns the exit status.
    int (*run)(const std::vector<std::string>& arguments);
};

extern const Subcommand infoCommand;
extern const Subcommand checkCommand;
extern const Subcommand renderCommand;
extern const Subcommand balanceCommand;
extern const Subcommand generateCommand;
extern const Subcommand heightsCommand;
extern const Subcommand diffCommand;
extern const Subcommand tiledCommand;
