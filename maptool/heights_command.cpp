// maptool heights: a map's heights out to a greyscale picture, and a
// picture in as a new map, for sketching terrain in an image editor.
#include <strings.h>

#include <cstdio>

#include "map/map_file.h"
#include "maptool/command_line.h"
#include "maptool/heightmap.h"
#include "maptool/picture_name.h"
#include "maptool/subcommands.h"

namespace {

// As many as the editor's N command allows.
constexpr long maxPlayers = 32;

int RunExport(const std::vector<std::string>& given) {
    Arguments args;
    std::string error;
    if (!ParseArguments(given, {}, args, error)) return UsageError(error);
    if (args.words.size() != 2) return UsageError("heights export needs a map file and a picture file");
    const std::string& mapName = args.words[0];
    const std::string& pictureName = args.words[1];
    if (!IsFitPictureName(mapName, pictureName, error)) return UsageError(error);

    ParsedMap map;
    if (!ReadMapFile(InputPath(mapName), FileKinds::Any, map, error)) {
        ReportError(DisplayName(mapName) + ": " + error);
        return exitBadMap;
    }
    long clamped = 0;
    if (!WriteHeightmap(map, pictureName.c_str(), clamped, error)) {
        ReportError(pictureName + ": " + error);
        return exitNoOutput;
    }
    if (clamped > 0) {
        ReportError("warning: " + DisplayName(mapName) + ": heights outside " + std::to_string(lowestHeight) +
                    ".." + std::to_string(highestHeight) + " clamped in " + std::to_string(clamped) +
                    (clamped == 1 ? " cell" : " cells"));
    }
    return exitDone;
}

int RunImport(const std::vector<std::string>& given) {
    Arguments args;
    std::string error;
    if (!ParseArguments(given, {{"--players", true}}, args, error)) return UsageError(error);
    if (args.words.size() != 2) return UsageError("heights import needs a picture file and a map file");
    const std::string& pictureName = args.words[0];
    const std::string& mapName = args.words[1];
    long players = 0;
    if (HasOption(args, "--players") && !ParseWholeNumber(OptionValue(args, "--players"), 0, maxPlayers, players))
        return UsageError("--players needs a whole number from 0 to " + std::to_string(maxPlayers) + ": " +
                          OptionValue(args, "--players"));
    // The map's text under a picture's name would replace a picture, perhaps the very sketch being imported.
    if (HasPictureName(mapName)) return UsageError("the map's name must not end in .png: " + mapName);

    ImportedHeights imported;
    if (!ImportHeightmap(InputPath(pictureName), int(players), imported, error)) {
        ReportError(DisplayName(pictureName) + ": " + error);
        return exitBadMap;
    }
    if (!WriteMapFile(imported.map, imported.grid, mapName.c_str(), error)) {
        ReportError(mapName + ": " + error);
        return exitNoOutput;
    }
    std::printf("%s: %u x %u, %zu cells; the re-levelling changed %ld %s\n", mapName.c_str(),
                unsigned(imported.grid.width), unsigned(imported.grid.height), imported.map.cells.size(),
                imported.relevelled, imported.relevelled == 1 ? "cell" : "cells");
    return exitDone;
}

int RunHeights(const std::vector<std::string>& given) {
    if (given.empty()) return UsageError("heights needs export or import");
    const std::vector<std::string> rest(given.begin() + 1, given.end());
    if (given[0] == "export") return RunExport(rest);
    if (given[0] == "import") return RunImport(rest);
    return UsageError("heights needs export or import, not " + given[0]);
}

}  // namespace

extern const Subcommand heightsCommand = {
    "heights", "export FILE OUT.png | import IN.png OUT.map [--players N]",
    "export: the map's heights as an 8-bit greyscale PNG, one pixel\n"
    "per cell (W x H/2 pixels), -3 black to 5 white; heights outside\n"
    "-3..5 are clamped, with a warning\n"
    "import: a new W x 2H map from a W x H PNG (grey, palette or\n"
    "colour, any depth; colour counts by luminance, alpha is ignored):\n"
    "each pixel takes the nearest level, then the editor's smoothing\n"
    "re-levels the map and says how many cells it changed; no owners,\n"
    "no landing sites; status 1 when the picture cannot be used\n"
    "  --players  the map's number of players (default 0)",
    RunHeights};
