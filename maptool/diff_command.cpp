// maptool diff: what changed from one map to another, for reviews of maps
// kept in version control.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "map/map_file.h"
#include "maptool/command_line.h"
#include "maptool/map_diff.h"
#include "maptool/subcommands.h"

namespace {

// Statuses as diff(1) has them: a difference is a result, not an error.
constexpr int exitSame = 0;
constexpr int exitDiffer = 1;
constexpr int exitUnreadable = 3;  // the same status as exitNoOutput

// How many changed cells are listed unless --limit says otherwise.
constexpr long defaultLimit = 1000;

int RunDiff(const std::vector<std::string>& given) {
    Arguments args;
    std::string error;
    if (!ParseArguments(given, {{"--limit", true}}, args, error)) return UsageError(error);
    if (args.words.size() != 2) return UsageError("diff needs two map files");
    long limit = defaultLimit;
    if (HasOption(args, "--limit") && !ParseWholeNumber(OptionValue(args, "--limit"), 0, maxCellCount, limit))
        return UsageError("--limit needs a whole number from 0 to " + std::to_string(maxCellCount) + ": " +
                          OptionValue(args, "--limit"));

    ParsedMap maps[2];
    for (int i = 0; i < 2; ++i) {
        if (!ReadMapFile(InputPath(args.words[i]), FileKinds::Any, maps[i], error)) {
            ReportError(DisplayName(args.words[i]) + ": " + error);
            return exitUnreadable;
        }
    }
    const ParsedMap& before = maps[0];
    const ParsedMap& after = maps[1];
    const MapDiff diff = DiffMaps(before, after);
    if (diff.sizeDiffers || diff.playersDiffer) std::printf("%s\n", FormatHeaderChange(before, after).c_str());
    if (!diff.changes.empty()) {
        const GridSize grid = GridOf(after);
        const size_t listed = std::min(diff.changes.size(), size_t(limit));
        for (size_t i = 0; i < listed; ++i) std::printf("%s\n", FormatCellChange(grid, diff.changes[i]).c_str());
        std::fputs(FormatDiffSummary(grid, diff, listed, limit).c_str(), stdout);
    }
    // A list that never reached its reader must not read as "the maps differ".
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        ReportError(std::string("cannot write the output: ") + std::strerror(errno ? errno : EIO));
        std::clearerr(stdout);  // said once, here
        return exitNoOutput;
    }
    return Differ(diff) ? exitDiffer : exitSame;
}

}  // namespace

extern const Subcommand diffCommand = {
    "diff", "A.map B.map [--limit N]",
    "what changed from map A to map B: a different size or number of\n"
    "players on one line; when the sizes match, a line per changed\n"
    "cell, \"x,y (cell i): height a -> b, owner c -> d, landing e -> f\"\n"
    "with only the fields that changed, then the count by field and the\n"
    "smallest box of grid positions holding the changes (it may wrap\n"
    "across the seam); status 0 the same, 1 different, 3 a file cannot\n"
    "be read\n"
    "  --limit    how many changed cells are listed (default 1000); the\n"
    "             summary says how many more there are",
    RunDiff};
