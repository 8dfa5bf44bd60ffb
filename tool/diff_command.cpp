// SPDX-License-Identifier: MIT
// mapeditor-tool diff: what changed from one map to another, for reviews of maps
// kept in version control.
#include <algorithm>
#include <cstdio>

#include "analysis/map_diff.h"
#include "pictures/overview_marks.h"
#include "pictures/overview_picture.h"
#include "tool/asset_dir.h"
#include "tool/commands.h"
#include "tool/compression_option.h"

namespace {

// Statuses as diff(1) has them: a difference is a result, not an error.
constexpr int exitSame = 0;
constexpr int exitDiffer = 1;
constexpr int exitUnreadable = 3;  // the same status as exitNoOutput

// How many changed cells are listed unless --limit says otherwise.
constexpr long defaultLimit = 1000;

int RunDiff(const Arguments& args) {
    std::string error;
    if (args.words.size() != 2) return UsageError("diff needs two map files");
    const bool picture = HasOption(args, "--picture");
    const std::string pictureName = OptionValue(args, "--picture");
    if (HasOption(args, "--assets") && !picture) return UsageError("--assets is for the colours of --picture");
    if (HasOption(args, compressionOption.name) && !picture) return UsageError("--compression is for --picture");
    PngCompression compression = PngCompression::Fast;
    if (!ReadCompression(args, compression, error)) return UsageError(error);
    long limit = defaultLimit;
    if (HasOption(args, "--limit") && !ParseWholeNumber(OptionValue(args, "--limit"), 0, maxCellCount, limit))
        return UsageError("--limit needs a whole number from 0 to " + std::to_string(maxCellCount) + ": " +
                          OptionValue(args, "--limit"));

    SizedMap maps[2];
    for (int i = 0; i < 2; ++i) {
        if (!ReadMapOrReport(args.words[i], maps[i])) return exitUnreadable;
    }
    int colours[playerColourCount][3];
    if (picture && !ReadOverviewColours(OptionValue(args, "--assets", DefaultAssetDir()).c_str(), colours, error)) {
        ReportError(error);
        return exitUnreadable;
    }
    const SizedMap& before = maps[0];
    const SizedMap& after = maps[1];
    const MapDiff diff = DiffMaps(before, after);
    if (diff.sizeDiffers || diff.playersDiffer) std::printf("%s\n", FormatHeaderChange(before, after).c_str());
    if (!diff.changes.empty()) {
        const GridSize grid = after.grid;
        const size_t listed = std::min(diff.changes.size(), size_t(limit));
        for (size_t i = 0; i < listed; ++i) std::printf("%s\n", FormatCellChange(grid, diff.changes[i]).c_str());
        std::fputs(FormatDiffSummary(grid, diff, listed, limit).c_str(), stdout);
    }
    // A list that never reached its reader must not read as "the maps differ".
    if (!FlushOutput()) return exitNoOutput;
    if (picture &&
        !WriteOverviewPicture(after, MarksOfDiff(diff, after), colours, pictureName.c_str(), error, compression)) {
        ReportError(pictureName + ": " + error);
        return exitNoOutput;
    }
    return Differ(diff) ? exitDiffer : exitSame;
}

}  // namespace

extern const Command diffCommand = {
    "diff", "A.map B.map [--limit N] [--picture OUT.png [--assets DIR]] [--compression fast|small]",
    "what changed from map A to map B: a different size or number of\n"
    "players on one line; when the sizes match, a line per changed\n"
    "cell, \"x,y (cell i): height a -> b, owner c -> d, landing e -> f\"\n"
    "with only the fields that changed, then the count by field and the\n"
    "smallest box of grid positions holding the changes (it may wrap\n"
    "across the seam); status 0 the same, 1 different, 3 a file cannot\n"
    "be read or the picture cannot be made\n"
    "  --limit    how many changed cells are listed (default 1000); the\n"
    "             summary says how many more there are\n"
    "  --picture  writes an overview of map B, a block per cell shaded by\n"
    "             height and tinted by owner, its landing sites marked and\n"
    "             the changed cells outlined\n"
    "  --assets   the folder of the player colours (default: mapeditor-tool's own)",
    {{"--limit", true}, {"--picture", true}, {"--assets", true}, compressionOption},
    {{FileRole::Input, FileKind::Map, nullptr, 0},
     {FileRole::Input, FileKind::Map, nullptr, 1},
     {FileRole::Output, FileKind::Picture, "--picture"}},

    RunDiff};
