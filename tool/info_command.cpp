// SPDX-License-Identifier: MIT
// mapeditor-tool info: a report on one map.
#include <cstdio>

#include "analysis/map_report.h"
#include "tool/commands.h"

namespace {

int RunInfo(const Arguments& args) {
    if (args.words.size() != 1) return UsageError("info needs one map file");
    const std::string& fileName = args.words[0];
    SizedMap map;
    if (!ReadMapOrReport(fileName, map)) return exitBadMap;
    std::fputs(FormatReport(MakeReport(map), DisplayName(fileName).c_str()).c_str(), stdout);
    return exitDone;
}

}  // namespace

extern const Command infoCommand = {
    "info", "FILE",
    "the size, the players, the landing sites, each owner's cells and\n"
    "landing sites, a height histogram, and how many neighbouring cells are\n"
    "more than one level apart",
    {},
    {{FileRole::Input, FileKind::Map, nullptr, 0}},
    RunInfo};
