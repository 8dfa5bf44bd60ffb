// maptool info: a report on one map.
#include <cstdio>

#include "map/map_file.h"
#include "maptool/command_line.h"
#include "maptool/map_report.h"
#include "maptool/subcommands.h"

namespace {

int RunInfo(const std::vector<std::string>& given) {
    Arguments args;
    std::string error;
    if (!ParseArguments(given, {}, args, error)) return UsageError(error);
    if (args.words.size() != 1) return UsageError("info needs one map file");
    const std::string& fileName = args.words[0];
    ParsedMap map;
    if (!ReadMapFile(InputPath(fileName), FileKinds::Any, map, error)) {
        ReportError(DisplayName(fileName) + ": " + error);
        return exitBadMap;
    }
    std::fputs(FormatReport(MakeReport(map), DisplayName(fileName).c_str()).c_str(), stdout);
    return exitDone;
}

}  // namespace

extern const Subcommand infoCommand = {
    "info", "FILE",
    "the size, the players, the landing sites, each owner's cells and\n"
    "landing sites, a height histogram, and how many neighbouring cells are\n"
    "more than one level apart",
    RunInfo};
