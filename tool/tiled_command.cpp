// SPDX-License-Identifier: MIT
// mapeditor-tool tiled: a map out to Tiled (TMX or TMJ, with its tileset pictures)
// and back, so that maps can be edited with Tiled's brushes, fills,
// selections and undo. What is done lives in tiled/tiled_export.h and
// tiled/tiled_import.h; here the options are read and the outcome reported.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "artwork/colours.h"
#include "tiled/tiled_export.h"
#include "tiled/tiled_import.h"
#include "tool/asset_dir.h"
#include "tool/commands.h"
#include "tool/compression_option.h"

namespace {

int RunExport(const Arguments& args) {
    std::string error;
    if (args.words.size() != 2) return UsageError("tiled export needs a map file and a Tiled map file");
    const std::string& mapName = args.words[0];
    const std::string& outName = args.words[1];
    const TiledFormat format = EndsWith(outName, ".tmx") ? TiledFormat::Tmx : TiledFormat::Tmj;
    PngCompression compression = PngCompression::Fast;
    if (!ReadCompression(args, compression, error)) return UsageError(error);

    SizedMap map;
    if (!ReadMapOrReport(mapName, map)) return exitBadMap;
    const std::string assetDir = OptionValue(args, "--assets", DefaultAssetDir());
    TileArtwork artwork;
    if (!ReadTileArtwork(assetDir, artwork, error)) {
        ReportError("In the artwork folder " + assetDir + ": " + error);
        return exitNoOutput;
    }
    const std::string stem = outName.substr(0, outName.size() - 4);
    const TiledExport exported = MakeTiledExport(map.grid, map.map, playerColourCount, stem);
    const bool update = HasOption(args, "--update");
    bool refused = false;
    if (update ? !UpdateTiledExport(exported, artwork, outName, format, compression, refused, error)
               : !WriteTiledExport(exported, artwork, outName, format, compression, error)) {
        ReportError(error);
        return refused ? exitBadMap : exitNoOutput;
    }
    std::printf("%s: %s%u x %u cells as %d x %d staggered tiles; tilesets", outName.c_str(),
                update ? "updated, the file's other layers and settings kept; " : "", unsigned(map.grid.width),
                unsigned(map.grid.height), exported.map.width, exported.map.height);
    for (const TilesetPicture& picture : exported.pictures) std::printf(" %s", picture.fileName.c_str());
    std::printf("\n");
    return exitDone;
}

int RunImport(const Arguments& args) {
    std::string error;
    if (args.words.size() != 2) return UsageError("tiled import needs a Tiled map file and a map file");
    const std::string& inName = args.words[0];
    const std::string& mapName = args.words[1];
    SlopeMode slopes;
    if (!ParseSlopeMode(OptionValue(args, "--slopes", "pinned"), slopes))
        return UsageError("--slopes needs pinned, raise, lower or refuse: " + OptionValue(args, "--slopes"));
    std::optional<int> missingHeight;
    long height = 0;
    if (HasOption(args, "--missing")) {
        if (!ParseWholeNumber(OptionValue(args, "--missing"), lowestHeight, highestHeight, height))
            return UsageError("--missing needs a height from " + std::to_string(lowestHeight) + " to " +
                              std::to_string(highestHeight) + ": " + OptionValue(args, "--missing"));
        missingHeight = int(height);
    }
    const std::string baseName = OptionValue(args, "--base");
    const bool hasBase = HasOption(args, "--base");

    const std::string shownName = DisplayName(inName);
    TiledCells cells;
    // Tilesets are named relative to the map; to the working folder for one read from standard input.
    const bool piped = inName == "-";
    if (!ReadTiledFile(InputPath(inName), piped ? FileKinds::Any : FileKinds::RegularOnly,
                       piped ? std::string() : FolderOf(inName), cells, error)) {
        ReportError(shownName + ": " + error);
        return exitBadMap;
    }
    for (const std::string& note : cells.notes) ReportError("note: " + shownName + ": " + note);
    // Offset Map moves every painted layer but not the hidden heights: said, and imported only on purpose.
    TileShift shift;
    const bool shifted = FindOffset(cells, shift);
    if (shifted && !HasOption(args, "--accept-offset")) {
        ReportError(shownName + ": the terrain is the exported map moved " + ShiftText(shift) +
                    ": undo the Offset Map in Tiled, or import it moved with --accept-offset");
        return exitBadMap;
    }
    if (shifted) {
        ShiftExportedHeights(shift, cells);
        ReportError("note: " + shownName + ": imported moved " + ShiftText(shift) + " (--accept-offset)");
    }
    std::vector<uint8_t> filled;
    if (!FillMissingCells(missingHeight, cells, filled, error)) {
        ReportError(shownName + ": " + error);
        return exitBadMap;
    }
    if (!cells.playersRecorded) {
        if (!hasBase) {
            ReportError(shownName + ": the map has no players property: name the exported map with --base");
            return exitBadMap;
        }
        SizedMap exportedMap;
        if (!ReadMapOrReport(baseName, exportedMap)) return exitBadMap;
        cells.map.playerCount = exportedMap.map.playerCount;
    }
    // Only pinned compares the heights with the base's.
    SizedMap base;
    ImportBase importBase;
    if (slopes == SlopeMode::Pinned && hasBase) {
        if (!ReadMapArgument(baseName, base, error)) {
            ReportError(shownName + ": " + error);
            return exitBadMap;
        }
        importBase = ImportBase{&base, DisplayName(baseName)};
    }
    long relevelled = 0;
    PaintedMoved moved;
    if (!RelevelImport(slopes, filled, importBase, cells, relevelled, error, &moved)) {
        ReportError(shownName + ": " + error);
        return exitBadMap;
    }
    if (moved.known && moved.moved > 0)
        ReportError("note: " + shownName + ": --slopes " + OptionValue(args, "--slopes") + " moved " +
                    std::to_string(moved.moved) + " of the " + std::to_string(moved.changed) +
                    (moved.changed == 1 ? " cell" : " cells") + " changed in Tiled away from their painted height");
    return WriteImportedMap(mapName, cells.map, cells.grid, relevelled);
}

}  // namespace

extern const Command tiledExportCommand = {
    "tiled export", "FILE OUT.tmx|OUT.tmj [--assets DIR] [--compression fast|small] [--update]",
    "export: the map as a Tiled staggered map (TMX or TMJ, by the name),\n"
    "with its tileset pictures beside it (OUT-terrain.png, -owners,\n"
    "-sites, -decoration); Tiled draws it as render does\n"
    "  --assets   the editor's artwork folder (default: mapeditor-tool's own)\n"
    "  --update   refresh OUT, an earlier export edited in Tiled: our\n"
    "             layers' tiles, tilesets and players replaced, the file's\n"
    "             other layers, properties, order and visibility kept;\n"
    "             status 1, nothing written, for a file that is not our\n"
    "             export or whose grid is not the map's",
    {{"--assets", true}, compressionOption, {"--update", false}},
    {{FileRole::Input, FileKind::Map, nullptr, 0}, {FileRole::Output, FileKind::TiledMap, nullptr, 1}},

    RunExport};

extern const Command tiledImportCommand = {
    "tiled import", "IN.tmx|IN.tmj OUT.map [--base BASE.map] [--slopes pinned|raise|lower|refuse] [--missing HEIGHT]"
    " [--accept-offset]",
    "import: the map back from Tiled, read by the tiles' properties;\n"
    "status 1, nothing written, for a cell without a terrain tile, a\n"
    "tile that is not the export's, another stagger or an odd height\n"
    "  --slopes   what to do with neighbours painted more than one level\n"
    "             apart: pinned (default) keeps each changed cell and\n"
    "             levels the ground round it as the editor's brush does;\n"
    "             raise or lower smooth the whole map as the editor does;\n"
    "             refuse stops\n"
    "  --base     the exported map, for the heights pinned compares with\n"
    "             (default: the export's hidden heights layer)\n"
    "  --missing  the height of cells left without a terrain tile\n"
    "  --accept-offset  import a map that Offset Map moved as it now is\n"
    "             (else refused, the shift named)",
    {{"--base", true}, {"--slopes", true}, {"--missing", true}, {"--accept-offset", false}},
    {{FileRole::Input, FileKind::TiledMap, nullptr, 0},
     {FileRole::Input, FileKind::Map, "--base", 0, true},
     {FileRole::Output, FileKind::Map, nullptr, 1}},
    RunImport};
