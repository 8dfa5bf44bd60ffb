// maptool check: one line for each fault of a map, silent when there is none.
#include <cstdio>
#include <cstdlib>

#include "map/map_file.h"
#include "maptool/command_line.h"
#include "maptool/steep_slopes.h"
#include "maptool/subcommands.h"

namespace {

// Takes no options and exactly one map file. A file that cannot be read gets a single line on
// standard output, like the faults, and the bad-map status. Otherwise each steep pair that
// ForEachSteepSlope reports gets a line, and their count decides the status.
int RunCheck(const std::vector<std::string>& given) {
    Arguments args;
    std::string error;
    if (!ParseArguments(given, {}, args, error)) return UsageError(error);
    if (args.words.size() != 1) return UsageError("check needs one map file");
    const std::string name = DisplayName(args.words[0]);
    ParsedMap map;
    if (!ReadMapFile(InputPath(args.words[0]), FileKinds::Any, map, error)) {
        std::printf("%s: %s\n", name.c_str(), error.c_str());
        return exitBadMap;
    }
    // The gap is printed as an absolute value, so it reads the same whichever cell of the pair is
    // lower.
    const long faults = ForEachSteepSlope(map, [&](const SteepSlope& s) {
        std::printf("%s: %d,%d (cell %zu, height %d) and its neighbour %d,%d (cell %zu, height %d) are %d levels apart\n",
                    name.c_str(), s.x, s.y, s.cell, int(s.height), s.otherX, s.otherY, s.otherCell,
                    int(s.otherHeight), std::abs(int(s.height) - int(s.otherHeight)));
    });
    return faults == 0 ? exitDone : exitBadMap;
}

}  // namespace

// extern gives this const object external linkage, which a namespace-scope const would otherwise
// lack, so other files can refer to it by name.
extern const Subcommand checkCommand = {
    "check", "FILE",
    "one line for each fault: what the editor's loader refuses (line and\n"
    "cell), and each pair of neighbouring cells more than one level apart\n"
    "(position and neighbour); silent when there is none",
    RunCheck};
