// SPDX-License-Identifier: MIT
// mapeditor-tool tiled: a map out to Tiled (TMX or TMJ, with its tileset pictures)
// and back, so that maps can be edited with Tiled's brushes, fills,
// selections and undo.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/relevel.h"
#include "analysis/steep_slopes.h"
#include "artwork/artwork_files.h"
#include "artwork/colours.h"
#include "artwork/tiles.h"
#include "map/brushes.h"
#include "tiled/tiled_map.h"
#include "tiled/tiled_mapping.h"
#include "tiled/tiled_pictures.h"
#include "tool/asset_dir.h"
#include "tool/commands.h"
#include "tool/compression_option.h"

namespace {

// Far beyond any map file mapeditor-tool makes (a 256 x 510 export is under 2 MB),
// small enough that a wrong file is refused before it fills the memory.
constexpr long maxTiledFileBytes = 256L << 20;

bool ReadTextFile(const std::string& name, std::string& text, std::string& error) {
    FILE* file = OpenForReading(name.c_str(), FileKinds::Any, error);
    if (file == nullptr) return false;
    text.clear();
    char buffer[1 << 16];
    size_t got;
    errno = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        if (long(text.size()) > maxTiledFileBytes) {
            std::fclose(file);
            error = "the file is larger than " + std::to_string(maxTiledFileBytes >> 20) + " MB, more than any map holds";
            return false;
        }
    }
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno ? errno : EIO;
    std::fclose(file);  // only read from
    if (failed) error = Reason("Cannot read the file", readErrno);
    return !failed;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The artwork file of a tile look, as the editor names its terrain tiles.
std::string ArtworkTilePath(const std::string& assetDir, TileLookKind kind, int level) {
    int index = 0;
    switch (kind) {
        case TileLookKind::Ground: index = LevelIndex(level); break;
        case TileLookKind::Border: index = borderTile; break;
        case TileLookKind::Territory: index = territoryTile; break;
        case TileLookKind::Grid: index = gridTile; break;
        default: index = landingSiteTile; break;
    }
    return ArtworkPath(assetDir.c_str(), TerrainFile(index));
}

bool ReadArtwork(const std::string& assetDir, TileArtwork& artwork, std::string& error) {
    const auto pathOf = [&](TileLookKind kind, int level) { return ArtworkTilePath(assetDir, kind, level); };
    if (!ReadTileArtwork(pathOf, artwork, error)) return false;
    // As the editor's: entries the table lacks stay black.
    int colours[playerColourCount][3] = {};
    ReadPlayerColours(assetDir.c_str(), colours);
    artwork.colours.clear();
    for (const auto& rgb : colours)
        artwork.colours.push_back({uint8_t(rgb[0] & 0xFF), uint8_t(rgb[1] & 0xFF), uint8_t(rgb[2] & 0xFF)});
    artwork.colours.push_back({unknownOwnerGrey, unknownOwnerGrey, unknownOwnerGrey});
    return true;
}

// Whether `mapName` is a map file of an export that names `imageName`.
bool ExportNamesPicture(const std::string& mapName, const std::string& imageName) {
    std::string text, error;
    if (!ReadTextFile(mapName, text, error)) return false;
    TiledMap earlier;
    const TilesetFileReader noFiles = [](const std::string&, std::string&, std::string& why) {
        why = "not read";
        return false;
    };
    const TiledSizeCheck anySize = [](int, int, std::string&) { return true; };
    const TiledFormat format = EndsWith(mapName, ".tmx") ? TiledFormat::Tmx : TiledFormat::Tmj;
    if (!ReadTiledMap(text, format, noFiles, anySize, earlier, error)) return false;
    const TiledProperty* formatName = FindProperty(earlier.properties, "format");
    if (formatName == nullptr || formatName->value != tiledFormatName) return false;
    for (const TiledTileset& tileset : earlier.tilesets) {
        if (tileset.image == imageName) return true;
    }
    return false;
}

// An existing picture is replaced only when an earlier export under the
// same name (as TMX or TMJ, which share their pictures) names it: anything
// else there is someone else's.
bool MayReplacePicture(const std::string& stem, const std::string& pictureName, const std::string& imageName) {
    struct stat picture;
    if (stat(pictureName.c_str(), &picture) != 0) return true;
    return ExportNamesPicture(stem + ".tmx", imageName) || ExportNamesPicture(stem + ".tmj", imageName);
}

int RunExport(const Arguments& args) {
    std::string error;
    if (args.words.size() != 2) return UsageError("tiled export needs a map file and a Tiled map file");
    const std::string& mapName = args.words[0];
    const std::string& outName = args.words[1];
    const bool xml = EndsWith(outName, ".tmx");
    PngCompression compression = PngCompression::Fast;
    if (!ReadCompression(args, compression, error)) return UsageError(error);

    SizedMap map;
    if (!ReadMapOrReport(mapName, map)) return exitBadMap;
    const std::string assetDir = OptionValue(args, "--assets", DefaultAssetDir());
    TileArtwork artwork;
    if (!ReadArtwork(assetDir, artwork, error)) {
        ReportError("In the artwork folder " + assetDir + ": " + error);
        return exitNoOutput;
    }
    const GridSize grid = map.grid;
    const std::string stem = outName.substr(0, outName.size() - 4);
    const TiledExport exported = MakeTiledExport(grid, map.map, playerColourCount, stem);
    for (const TilesetPicture& picture : exported.pictures) {
        const std::string imageName = picture.fileName.substr(FolderOf(picture.fileName).size());
        if (!MayReplacePicture(stem, picture.fileName, imageName)) {
            ReportError(picture.fileName + ": the file exists and is no tileset picture of an earlier export to " +
                        outName + ": move it away or export under another name");
            return exitNoOutput;
        }
    }
    // The pictures first: the map never names a picture that is not there.
    for (const TilesetPicture& picture : exported.pictures) {
        if (!WriteTilesetPicture(picture, artwork, picture.fileName, error, compression)) {
            ReportError(picture.fileName + ": " + error);
            return exitNoOutput;
        }
    }
    if (!WriteFileSafely(outName.c_str(), FormatTiledMap(exported.map, xml ? TiledFormat::Tmx : TiledFormat::Tmj),
                         error)) {
        ReportError(outName + ": " + error);
        return exitNoOutput;
    }
    std::printf("%s: %u x %u cells as %d x %d staggered tiles; tilesets", outName.c_str(), unsigned(grid.width),
                unsigned(grid.height), exported.map.width, exported.map.height);
    for (const TilesetPicture& picture : exported.pictures) std::printf(" %s", picture.fileName.c_str());
    std::printf("\n");
    return exitDone;
}

enum class Slopes { Pinned, Raise, Lower, Refuse };

// The heights the map had when it was exported: from --base, else from the
// export's hidden layer. `known` is 0 where no height is known.
bool OriginalHeights(const Arguments& args, const TiledCells& cells, std::vector<int16_t>& heights,
                     std::vector<uint8_t>& known, std::string& error) {
    if (HasOption(args, "--base")) {
        const std::string baseName = OptionValue(args, "--base");
        SizedMap base;
        if (!ReadMapArgument(baseName, base, error)) return false;
        if (base.grid.width != cells.grid.width || base.grid.height != cells.grid.height) {
            error = DisplayName(baseName) + " is " + std::to_string(base.grid.width) + " x " +
                    std::to_string(base.grid.height) + " cells, the Tiled map " + std::to_string(cells.grid.width) +
                    " x " + std::to_string(cells.grid.height);
            return false;
        }
        heights.resize(base.map.cells.size());
        for (size_t i = 0; i < base.map.cells.size(); ++i) heights[i] = base.map.cells[i].height;
        known.assign(heights.size(), 1);
        return true;
    }
    if (!cells.hasExportedHeights) {
        error = "it has no exported heights layer to tell the changed cells by: name the exported map with --base, "
                "or choose --slopes raise, lower or refuse";
        return false;
    }
    heights = cells.exportedHeights;
    known.resize(heights.size());
    for (size_t i = 0; i < heights.size(); ++i) known[i] = cells.exportedMissing[i] ? 0 : 1;
    return true;
}

// Re-levels the painted heights; false with a one-line reason.
bool Relevel(const Arguments& args, Slopes slopes, const std::vector<uint8_t>& filled, TiledCells& cells,
             long& relevelled, std::string& error) {
    std::vector<Cell>& painted = cells.map.cells;
    if (slopes == Slopes::Pinned) {
        std::vector<int16_t> original;
        std::vector<uint8_t> known;
        if (!OriginalHeights(args, cells, original, known, error)) return false;
        std::vector<uint8_t> pinned(painted.size(), 0);
        for (size_t i = 0; i < painted.size(); ++i)
            pinned[i] = !filled[i] && (!known[i] || painted[i].height != original[i]) ? 1 : 0;
        PinConflict conflict;
        if (RelevelPinned(cells.grid, painted, pinned, relevelled, conflict)) return true;
        error = PinConflictText(cells.grid, painted, conflict);
        return false;
    }
    if (slopes == Slopes::Refuse) {
        std::string first;
        const long steep = ForEachSteepSlope(SizedMap{cells.grid, cells.map}, [&](const SteepSlope& s) {
            if (first.empty())
                first = CellName(cells.grid, s.cell, s.height) + " and " + CellName(cells.grid, s.otherCell, s.otherHeight);
        });
        relevelled = 0;
        if (steep == 0) return true;
        error = std::to_string(steep) + (steep == 1 ? " pair" : " pairs") +
                " of neighbours more than one level apart, the first " + first + " (--slopes refuse)";
        return false;
    }
    const std::vector<Cell> before = painted;
    if (slopes == Slopes::Raise) RaiseSlopes(cells.map, cells.grid);
    else LowerSlopes(cells.map, cells.grid);
    relevelled = 0;
    for (size_t i = 0; i < before.size(); ++i) relevelled += before[i].height != painted[i].height ? 1 : 0;
    return true;
}

// --slopes as the re-levelling's mode; false for a word it does not know.
bool ParseSlopes(const std::string& name, Slopes& slopes) {
    if (name == "pinned") slopes = Slopes::Pinned;
    else if (name == "raise") slopes = Slopes::Raise;
    else if (name == "lower") slopes = Slopes::Lower;
    else if (name == "refuse") slopes = Slopes::Refuse;
    else return false;
    return true;
}

// The Tiled map's cells, its tilesets read from beside it.
bool ReadTiledFile(const std::string& inName, TiledCells& cells, std::string& error) {
    std::string text;
    if (!ReadTextFile(InputPath(inName), text, error)) return false;
    // Told by the content, so that a map read from a pipe or misnamed reads as well.
    const size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    const TiledFormat format = first != std::string::npos && text[first] == '{' ? TiledFormat::Tmj : TiledFormat::Tmx;
    const std::string folder = inName == "-" ? std::string() : FolderOf(inName);
    const TilesetFileReader readTileset = [&](const std::string& source, std::string& out, std::string& why) {
        return ReadTextFile(!source.empty() && source[0] == '/' ? source : folder + source, out, why);
    };
    TiledMap tiled;
    return ReadTiledMap(text, format, readTileset, TiledMapFitsAMap, tiled, error) &&
           ReadTiledCells(tiled, cells, error);
}

// Cells with no terrain tile take --missing's height and are marked in
// `filled`; without --missing they are refused, the first one named.
bool FillMissingCells(const Arguments& args, long missingHeight, TiledCells& cells, std::vector<uint8_t>& filled,
                      std::string& error) {
    filled.assign(cells.missing.size(), 0);
    const long missingCount = std::count(cells.missing.begin(), cells.missing.end(), uint8_t(1));
    if (missingCount > 0 && !HasOption(args, "--missing")) {
        const size_t firstMissing = size_t(std::find(cells.missing.begin(), cells.missing.end(), uint8_t(1)) -
                                           cells.missing.begin());
        error = std::to_string(missingCount) + (missingCount == 1 ? " cell has" : " cells have") +
                " no terrain tile, the first " + CellName(cells.grid, firstMissing) +
                " (Resize Map adds such cells): paint them, or fill them with --missing HEIGHT";
        return false;
    }
    for (size_t i = 0; i < cells.missing.size(); ++i) {
        if (!cells.missing[i]) continue;
        cells.map.cells[i].height = int16_t(missingHeight);
        filled[i] = 1;
    }
    return true;
}

int RunImport(const Arguments& args) {
    std::string error;
    if (args.words.size() != 2) return UsageError("tiled import needs a Tiled map file and a map file");
    const std::string& inName = args.words[0];
    const std::string& mapName = args.words[1];
    Slopes slopes;
    if (!ParseSlopes(OptionValue(args, "--slopes", "pinned"), slopes))
        return UsageError("--slopes needs pinned, raise, lower or refuse: " + OptionValue(args, "--slopes"));
    long missingHeight = 0;
    if (HasOption(args, "--missing") &&
        !ParseWholeNumber(OptionValue(args, "--missing"), lowestHeight, highestHeight, missingHeight))
        return UsageError("--missing needs a height from " + std::to_string(lowestHeight) + " to " +
                          std::to_string(highestHeight) + ": " + OptionValue(args, "--missing"));

    const std::string shownName = DisplayName(inName);
    TiledCells cells;
    if (!ReadTiledFile(inName, cells, error)) {
        ReportError(shownName + ": " + error);
        return exitBadMap;
    }
    for (const std::string& note : cells.notes) ReportError("note: " + shownName + ": " + note);
    std::vector<uint8_t> filled;
    if (!FillMissingCells(args, missingHeight, cells, filled, error)) {
        ReportError(shownName + ": " + error);
        return exitBadMap;
    }
    if (!cells.playersRecorded) {
        if (!HasOption(args, "--base")) {
            ReportError(shownName + ": the map has no players property: name the exported map with --base");
            return exitBadMap;
        }
        SizedMap base;
        if (!ReadMapOrReport(OptionValue(args, "--base"), base)) return exitBadMap;
        cells.map.playerCount = base.map.playerCount;
    }
    long relevelled = 0;
    if (!Relevel(args, slopes, filled, cells, relevelled, error)) {
        ReportError(shownName + ": " + error);
        return exitBadMap;
    }
    return WriteImportedMap(mapName, cells.map, cells.grid, relevelled);
}

}  // namespace

extern const Command tiledExportCommand = {
    "tiled export", "FILE OUT.tmx|OUT.tmj [--assets DIR] [--compression fast|small]",
    "export: the map as a Tiled staggered map (TMX or TMJ, by the name),\n"
    "with its tileset pictures beside it (OUT-terrain.png, -owners,\n"
    "-sites, -decoration); Tiled draws it as render does\n"
    "  --assets   the editor's artwork folder (default: mapeditor-tool's own)",
    {{"--assets", true}, compressionOption},
    {{FileRole::Input, FileKind::Map, nullptr, 0}, {FileRole::Output, FileKind::TiledMap, nullptr, 1}},

    RunExport};

extern const Command tiledImportCommand = {
    "tiled import", "IN.tmx|IN.tmj OUT.map [--base BASE.map] [--slopes pinned|raise|lower|refuse] [--missing HEIGHT]",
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
    "  --missing  the height of cells left without a terrain tile",
    {{"--base", true}, {"--slopes", true}, {"--missing", true}},
    {{FileRole::Input, FileKind::TiledMap, nullptr, 0},
     {FileRole::Input, FileKind::Map, "--base", 0, true},
     {FileRole::Output, FileKind::Map, nullptr, 1}},
    RunImport};
