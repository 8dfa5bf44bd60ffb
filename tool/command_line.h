// SPDX-License-Identifier: MIT
// What every mapeditor-tool subcommand shares: exit statuses, error lines and the
// reading of its arguments.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "map/map_file.h"

// Exit statuses, as --help and the README list them.
constexpr int exitDone = 0;
constexpr int exitBadMap = 1;     // a map cannot be loaded, check found faults, ...
constexpr int exitUsage = 2;      // the command line is wrong
constexpr int exitNoOutput = 3;   // a picture, a file or standard output cannot be written

// Prints "mapeditor-tool: <why>" and a hint at --help on standard error; returns exitUsage.
int UsageError(const std::string& why);
// Prints "mapeditor-tool: <what>" on standard error.
void ReportError(const std::string& what);

struct OptionRule {
    const char* name;  // with its dashes, e.g. "--grid"
    bool takesValue;   // "--name VALUE" or "--name=VALUE"
    // For an option several commands share: its lines of help, which --help
    // shows after the description of every command that takes it.
    const char* help = nullptr;
};

struct Arguments {
    std::vector<std::string> words;              // everything that is not an option, in order
    std::map<std::string, std::string> options;  // the options given; flags map to ""
};

// Reads the words after the subcommand's name. "-" alone is a word (standard
// input); "--" ends the options. False with the reason for an option not in
// `known` or one missing its value.
bool ParseArguments(const std::vector<std::string>& given, const std::vector<OptionRule>& known, Arguments& out,
                    std::string& error);
bool HasOption(const Arguments& args, const char* name);
// The option's value, or `fallback` when it was not given.
std::string OptionValue(const Arguments& args, const char* name, const std::string& fallback = "");
// Whether `name` ends in `ending`, in any case, after at least one character.
bool EndsWith(const std::string& name, const char* ending);
// A whole decimal number in min .. max; false when the text is anything else.
bool ParseWholeNumber(const std::string& text, long min, long max, long& value);

// Whether the editor's L and S prompts can type the name of this map file:
// only the last part counts (the editor works in its one folder), and the
// prompts take a-z, 0-9 and the full stop, at most 62 of them.
bool TypeableInEditor(const std::string& fileName);
// Warns on standard error when the editor could not type `fileName`, so that
// a map written for it is not one its L cannot load.
void WarnIfNotTypeableInEditor(const std::string& fileName);

// Writes a map an import made, says its size and how many cells the
// re-levelling changed, and warns when the editor could not type its name;
// returns the command's exit status.
int WriteImportedMap(const std::string& mapName, const Map& map, GridSize grid, long relevelled);

// The name a file is read by: "-" stands for standard input.
const char* InputPath(const std::string& name);
// The name a file is called by in messages.
std::string DisplayName(const std::string& name);

// Reads the map file a command line names ("-" for standard input) by the
// editor's rules; false with "<name>: <reason>" in `error`.
bool ReadMapArgument(const std::string& name, SizedMap& out, std::string& error, OddValues* odd = nullptr);
// The same, the reason reported on standard error.
bool ReadMapOrReport(const std::string& name, SizedMap& out);

// Puts standard output behind a stream that reports the first write that
// fails, once, with the system's reason ("No space left on device"), and
// ends the tool quietly with 128 + SIGPIPE when its reader has gone (a
// closed pipe, with SIGPIPE ignored). Called before anything is printed.
void StartOutput();
// Flushes standard output; false, once reported, when what was printed
// never reached its reader (a full disk).
bool FlushOutput();
