// SPDX-License-Identifier: MIT
// mapeditor-tool generate: a random map whose landing sites are fair to each other.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "analysis/arranged_map.h"
#include "analysis/map_generator.h"
#include "map/map_file.h"
#include "tool/commands.h"

namespace {

// "WxH" as two numbers of a size the editor can hold.
bool ParseSize(const std::string& text, GenerateRequest& request) {
    const size_t x = text.find('x');
    long width = 0, height = 0;
    if (x == std::string::npos || !ParseWholeNumber(text.substr(0, x), 1, maxCellCount * 2, width) ||
        !ParseWholeNumber(text.substr(x + 1), 1, maxCellCount * 2, height) || !IsValidMapSize(width, height))
        return false;
    request.width = int(width);
    request.height = int(height);
    return true;
}

// A seed nobody chose, from the system's random source or else the clock.
uint32_t FreshSeed() {
    uint32_t seed = 0;
    const int source = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (source >= 0) {
        const bool read = ::read(source, &seed, sizeof seed) == ssize_t(sizeof seed);
        close(source);
        if (read) return seed;
    }
    return uint32_t(std::time(nullptr)) ^ uint32_t(getpid()) * 2654435761u;
}

int RunGenerate(const Arguments& args) {
    std::string error;
    if (args.words.size() != 1) return UsageError("generate needs one map file to write");
    const std::string& fileName = args.words[0];
    GenerateRequest request;
    if (!HasOption(args, "--size")) return UsageError("generate needs --size WIDTHxHEIGHT");
    if (!ParseSize(OptionValue(args, "--size"), request))
        return UsageError("the size must be WIDTHxHEIGHT, both even and non-zero, at most 65535 cells: " +
                          OptionValue(args, "--size"));
    long players = 0;
    if (!HasOption(args, "--players")) return UsageError("generate needs --players N");
    if (!ParseWholeNumber(OptionValue(args, "--players"), 0, maxPlayerCount, players))
        return UsageError("the players must be a whole number from 0 to " + std::to_string(maxPlayerCount) + ": " +
                          OptionValue(args, "--players"));
    request.players = int(players);
    long water = 40;
    if (HasOption(args, "--water") && !ParseWholeNumber(OptionValue(args, "--water"), 0, 100, water))
        return UsageError("the water must be a whole percentage from 0 to 100: " + OptionValue(args, "--water"));
    request.waterPercent = int(water);
    long seed = 0;
    if (HasOption(args, "--seed")) {
        if (!ParseWholeNumber(OptionValue(args, "--seed"), 0, 4294967295L, seed))
            return UsageError("the seed must be a whole number from 0 to 4294967295: " + OptionValue(args, "--seed"));
    } else {
        seed = long(FreshSeed());
    }
    request.seed = uint32_t(seed);
    if (HasOption(args, "--layout") && !ParseLayout(OptionValue(args, "--layout"), request.layout))
        return UsageError("the layout must be islands, continents or pangaea: " + OptionValue(args, "--layout"));
    if (HasOption(args, "--symmetry") && !ParseSymmetry(OptionValue(args, "--symmetry"), request.symmetry))
        return UsageError("the symmetry must be none, mirror or rotate: " + OptionValue(args, "--symmetry"));
    long teamSize = 1;
    if (HasOption(args, "--teams") && !ParseWholeNumber(OptionValue(args, "--teams"), 1, maxPlayerCount, teamSize))
        return UsageError("the team size must be a whole number from 1 to " + std::to_string(maxPlayerCount) + ": " +
                          OptionValue(args, "--teams"));
    request.teamSize = int(teamSize);

    SizedMap generated;
    if (!GenerateMap(request, generated, error)) {
        ReportError(error);
        return exitBadMap;
    }
    if (!WriteMapFile(generated.map, generated.grid, fileName.c_str(), error)) {
        ReportError(fileName + ": " + error);
        return exitNoOutput;
    }
    const long cells = long(generated.map.cells.size());
    const long waterCells = std::count_if(generated.map.cells.begin(), generated.map.cells.end(),
                                          [](const Cell& cell) { return cell.height <= 0; });
    const long tenths = (waterCells * 1000 + cells / 2) / cells;
    std::string arranged;
    if (request.teamSize > 1) arranged += ", teams of " + std::to_string(request.teamSize);
    if (request.symmetry != Symmetry::none) arranged += std::string(", ") + SymmetryName(request.symmetry) + " symmetry";
    std::printf("%s: %dx%d, %d player%s, seed %lu, water %ld.%ld%%, %s%s\n", fileName.c_str(), request.width,
                request.height, request.players, request.players == 1 ? "" : "s",
                static_cast<unsigned long>(request.seed), tenths / 10, tenths % 10, MadeLayoutText(request).c_str(),
                arranged.c_str());
    WarnIfNotTypeableInEditor(fileName);
    return exitDone;
}

}  // namespace

extern const Command generateCommand = {
    "generate", "OUT.map --size WxH --players N [--seed S] [--water PERCENT] [--layout L] [--symmetry S] [--teams K]",
    "a random map with one landing site per player on flat land, fair where\n"
    "players live by the measures of balance: flat-land ratio 0.85 at radius\n"
    "4 and 6 and 0.75 at 9 and 12, territory fairness 0.9 and opponent\n"
    "ratio 0.8 or more; natural relief with mountain ranges, lakes and all\n"
    "nine levels. Refused (status 1, no file written) when the map is too\n"
    "small or too wet for that. Prints the file, size, players, seed, water\n"
    "share and layout; the same arguments make the same file\n"
    "  --size     even width and height, at most 65535 cells in all\n"
    "  --players  0 to 32\n"
    "  --seed     0 to 4294967295 (default: chosen at random and printed)\n"
    "  --water    the share of water cells in percent (default 40)\n"
    "  --layout   islands (a landmass per site), continents (each shared\n"
    "             by two sites or more; two or more with 4 players or\n"
    "             more) or pangaea (one for all); default continents\n"
    "  --symmetry none (default), rotate (the map repeats every width /\n"
    "             players columns round the wrap: every player's slice the\n"
    "             same land, its site at the same place; the width a\n"
    "             multiple of 2 x players, 16 columns a slice or more) or\n"
    "             mirror (two players or two teams on mirror-image halves;\n"
    "             the width a multiple of 4, 32 or more). Every site then\n"
    "             measures the same as its copies; levels are those of the\n"
    "             slice or half, which is made as a narrower map\n"
    "  --teams    K players a team: players 1..K are team 1, K+1..2K\n"
    "             team 2, ...; K divides the players. Teammates' sites lie\n"
    "             nearer each other than any opponent's; islands: each\n"
    "             player an island; continents: each team a landmass of\n"
    "             its own",
    {{"--size", true}, {"--players", true}, {"--seed", true}, {"--water", true}, {"--layout", true},
     {"--symmetry", true}, {"--teams", true}},
    {{FileRole::Output, FileKind::Map, nullptr, 0}},
    RunGenerate};
