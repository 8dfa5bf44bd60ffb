// SPDX-License-Identifier: MIT
// mapeditor-tool heights: a map's heights out to a greyscale picture, and a
// picture in as a new map, for sketching terrain in an image editor.
#include <cstdio>

#include "pictures/heightmap_file.h"
#include "tool/commands.h"
#include "tool/compression_option.h"

namespace {

int RunHeightsExport(const Arguments& args) {
    if (args.words.size() != 2) return UsageError("heights export needs a map file and a picture file");
    const std::string& mapName = args.words[0];
    const std::string& pictureName = args.words[1];
    std::string error;
    PngCompression compression = PngCompression::Fast;
    if (!ReadCompression(args, compression, error)) return UsageError(error);

    SizedMap map;
    if (!ReadMapOrReport(mapName, map)) return exitBadMap;
    long clamped = 0;
    if (!WriteHeightmap(map, pictureName.c_str(), clamped, error, compression)) {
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

int RunHeightsImport(const Arguments& args) {
    if (args.words.size() != 2) return UsageError("heights import needs a picture file and a map file");
    const std::string& pictureName = args.words[0];
    const std::string& mapName = args.words[1];
    const bool onto = HasOption(args, "--onto");
    if (onto && HasOption(args, "--players")) return UsageError("--onto takes the players from its map: drop --players");
    long players = 0;
    if (HasOption(args, "--players") && !ParseWholeNumber(OptionValue(args, "--players"), 0, maxPlayerCount, players))
        return UsageError("--players needs a whole number from 0 to " + std::to_string(maxPlayerCount) + ": " +
                          OptionValue(args, "--players"));

    SizedMap imported;
    long relevelled = 0;
    std::string error;
    SizedMap base;
    if (onto && !ReadMapOrReport(OptionValue(args, "--onto"), base)) return exitBadMap;
    if (!(onto ? ImportHeightmapOnto(InputPath(pictureName), base, imported, relevelled, error)
               : ImportHeightmap(InputPath(pictureName), int(players), imported, relevelled, error))) {
        ReportError(DisplayName(pictureName) + ": " + error);
        return exitBadMap;
    }
    return WriteImportedMap(mapName, imported.map, imported.grid, relevelled);
}

}  // namespace

extern const Command heightsExportCommand = {
    "heights export", "FILE OUT.png [--compression fast|small]",
    "export: the map's heights as an 8-bit greyscale PNG, one pixel\n"
    "per cell (W x H/2 pixels), -3 black to 5 white; heights outside\n"
    "-3..5 are clamped, with a warning",
    {compressionOption},
    {{FileRole::Input, FileKind::Map, nullptr, 0}, {FileRole::Output, FileKind::Picture, nullptr, 1}},

    RunHeightsExport};

extern const Command heightsImportCommand = {
    "heights import", "IN.png OUT.map [--players N | --onto BASE.map]",
    "import: a new W x 2H map from a W x H PNG (grey, palette or\n"
    "colour, any depth; colour counts by luminance, alpha is ignored):\n"
    "each pixel takes the nearest level, then the editor's smoothing\n"
    "re-levels the map and says how many cells it changed; no owners,\n"
    "no landing sites; status 1 when the picture cannot be used\n"
    "  --players  the map's number of players (default 0)\n"
    "  --onto     lay the heights onto BASE.map, which keeps its owners,\n"
    "             sites and players: the cells whose level the picture\n"
    "             changed keep it and the ground round them gives way, as\n"
    "             under the editor's brush (same size needed); the way back\n"
    "             from heights export after painting",
    {{"--players", true}, {"--onto", true}},
    {{FileRole::Input, FileKind::Picture, nullptr, 0},
     {FileRole::Input, FileKind::Map, "--onto", 0, true},
     {FileRole::Output, FileKind::Map, nullptr, 1}},
    RunHeightsImport};
