// SPDX-License-Identifier: MIT
// mapeditor-tool check: one line for each fault of each map, silent when there is none.
#include <cstdio>
#include <cstdlib>

#include "analysis/steep_slopes.h"
#include "tool/commands.h"

namespace {

// Prints each fault of one map file, prefixed by its name; true when it has none.
bool CheckFile(const std::string& word) {
    // `DisplayName` turns "-" into "standard input", so every line names the map as the user would
    // know it. `file` points into `name`, which lives until the function returns.
    const std::string name = DisplayName(word);
    const char* const file = name.c_str();
    SizedMap map;
    OddValues oddValues;
    std::string error;
    // A map the loader refuses prints only its reason, already prefixed by the name, on standard
    // output like the other faults. It returns before any header or cell check, so such a file
    // gives exactly one line.
    if (!ReadMapArgument(word, map, error, &oddValues)) {
        std::printf("%s\n", error.c_str());
        return false;
    }
    long faults = 0;
    // Header numbers the reader took as other values each count as a fault. `exact` says whether
    // the written number could be shown; otherwise it had ten digits or more.
    for (const OddHeaderValue& value : oddValues.header) {
        if (value.exact)
            std::printf("%s: line %ld: the %s %lld is read as %u\n", file, value.line, value.field,
                        static_cast<long long>(value.written), unsigned(value.used));
        else
            std::printf("%s: line %ld: the %s has ten digits or more and is read as %u\n", file, value.line,
                        value.field, unsigned(value.used));
        ++faults;
    }
    const GridSize grid = map.grid;
    const int players = map.map.playerCount;
    // Landing entries are used only while their cell equals the current cell. They must therefore
    // come in ascending cell order, or the ones behind the cursor are never printed.
    size_t odd = 0;  // the next landing-site value that was not 0 or 1
    for (size_t cell = 0; cell < map.map.cells.size(); ++cell) {
        const Cell& c = map.map.cells[cell];
        const GridPoint p = CellPoint(grid, cell);
        if (c.height < lowestHeight || c.height > highestHeight) {
            std::printf("%s: %d,%d (cell %zu) has height %d, outside %d..%d\n", file, p.x, p.y, cell, int(c.height),
                        int(lowestHeight), int(highestHeight));
            ++faults;
        }
        // Owner 0 is allowed alongside 1..playerCount. With 4 players, owners 0 to 4 pass, while 5
        // or -1 is a fault.
        if (c.owner < 0 || c.owner > players) {
            std::printf("%s: %d,%d (cell %zu) has owner %d, outside 0..%d\n", file, p.x, p.y, cell, int(c.owner),
                        players);
            ++faults;
        }
        // Several odd landing values for one cell are all printed before moving on to the next
        // cell.
        for (; odd < oddValues.landing.size() && oddValues.landing[odd].cell == cell; ++odd) {
            const OddLandingValue& value = oddValues.landing[odd];
            if (value.exact)
                std::printf("%s: %d,%d (cell %zu) has landing-site value %d (line %ld), not 0 or 1\n", file, p.x, p.y,
                            cell, int(value.value), value.line);
            else
                std::printf("%s: %d,%d (cell %zu) has a landing-site value of ten digits or more (line %ld), not 0 or 1\n",
                            file, p.x, p.y, cell, value.line);
            ++faults;
        }
    }
    // The callback prints each neighbouring pair. `ForEachSteepSlope`'s return value is added to
    // the fault count.
    faults += ForEachSteepSlope(map, [&](const SteepSlope& s) {
        std::printf("%s: %d,%d (cell %zu, height %d) and its neighbour %d,%d (cell %zu, height %d) are %d levels apart\n",
                    file, s.x, s.y, s.cell, int(s.height), s.otherX, s.otherY, s.otherCell, int(s.otherHeight),
                    std::abs(int(s.height) - int(s.otherHeight)));
    });
    return faults == 0;
}

// Every name is checked before any file is read, so a usage error never follows partial output.
int RunCheck(const Arguments& args) {
    if (args.words.empty()) return UsageError("check needs a map file");
    int standardInput = 0;
    for (const std::string& word : args.words) {
        if (word.empty()) return UsageError("the map's name is empty");
        standardInput += word == "-" ? 1 : 0;
    }
    // Standard input can be read through only once, so a second "-" is refused up front.
    if (standardInput > 1) return UsageError("standard input (-) can be checked only once");
    bool clean = true;
    // `CheckFile` comes first in the expression so it runs for every file. Written `clean &&
    // CheckFile(word)`, the short-circuit would skip every file after the first faulty one.
    for (const std::string& word : args.words) clean = CheckFile(word) && clean;
    return clean ? exitDone : exitBadMap;
}

}  // namespace

extern const Command checkCommand = {
    "check", "FILE...",
    "one line for each fault of each file, prefixed by its name: what the\n"
    "editor's loader refuses (line and cell), header numbers it reads as\n"
    "others (a size above 65535, players above 255), heights outside\n"
    "-3..5, owners outside 0..players, landing-site values other than 0\n"
    "and 1, and each pair of neighbouring cells more than one level apart\n"
    "(position and neighbour); silent when there is none",
    {},
    {},
    RunCheck};
