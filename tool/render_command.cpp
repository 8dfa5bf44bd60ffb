// SPDX-License-Identifier: MIT
// maptool render: a map drawn as the editor draws it, into a PNG picture.
#include "tool/asset_dir.h"
#include "tool/commands.h"
#include "tool/headless_drawing.h"
#include "tool/picture_file.h"

namespace {

int RunRender(const Arguments& args) {
    if (args.words.size() != 2) return UsageError("render needs a map file and a picture file");
    const std::string& mapName = args.words[0];
    const std::string& pictureName = args.words[1];
    const bool grid = HasOption(args, "--grid");
    const bool minimap = HasOption(args, "--minimap");
    std::string error;
    if (grid && minimap) return UsageError("the minimap has no grid: use --grid or --minimap");

    SizedMap map;
    if (!ReadMapOrReport(mapName, map)) return exitBadMap;
    const std::string assetDir = OptionValue(args, "--assets", DefaultAssetDir());
    HeadlessDrawing drawing;
    if (!StartHeadlessDrawing(assetDir.c_str(), drawing, error)) {
        ReportError(error);
        return exitNoOutput;
    }
    const bool drawn = WritePicture(map, ArtworkOf(drawing), pictureName.c_str(), grid, minimap, error);
    StopHeadlessDrawing(drawing);
    if (!drawn) {
        ReportError(pictureName + ": " + error);
        return exitNoOutput;
    }
    return exitDone;
}

}  // namespace

extern const Command renderCommand = {
    "render", "FILE OUT.png [--grid] [--minimap] [--assets DIR]",
    "the whole map as the editor draws it, every column and row, into a PNG\n"
    "picture\n"
    "  --grid     draws the grid as well\n"
    "  --minimap  draws the editor's minimap of the map instead\n"
    "  --assets   the editor's artwork folder (default: maptool's own)",
    {{"--grid", false}, {"--minimap", false}, {"--assets", true}},
    {{FileRole::Input, FileKind::Map, nullptr, 0}, {FileRole::Output, FileKind::Picture, nullptr, 1}},
    RunRender};
