// SPDX-License-Identifier: MIT
// mapeditor-tool render: a map drawn as the editor draws it, into a PNG picture.
#include "pictures/picture_file.h"
#include "tool/asset_dir.h"
#include "tool/commands.h"
#include "tool/compression_option.h"
#include "tool/drawing_loader.h"

namespace {

int RunRender(const Arguments& args) {
    if (args.words.size() != 2) return UsageError("render needs a map file and a picture file");
    const std::string& mapName = args.words[0];
    const std::string& pictureName = args.words[1];
    PictureChoice choice{HasOption(args, "--grid"), HasOption(args, "--minimap"), PngCompression::Fast};
    std::string error;
    if (choice.grid && choice.minimap) return UsageError("the minimap has no grid: use --grid or --minimap");
    if (!ReadCompression(args, choice.compression, error)) return UsageError(error);

    SizedMap map;
    if (!ReadMapOrReport(mapName, map)) return exitBadMap;
    const std::string assetDir = OptionValue(args, "--assets", DefaultAssetDir());
    const DrawingLibrary* library = LoadDrawingLibrary(error);
    HeadlessDrawing* drawing = library != nullptr ? library->start(assetDir.c_str(), error) : nullptr;
    if (drawing == nullptr) {
        ReportError(error);
        return exitNoOutput;
    }
    const bool drawn = WritePicture(*library, drawing, map, pictureName.c_str(), choice, error);
    library->stop(drawing);
    if (!drawn) {
        ReportError(pictureName + ": " + error);
        return exitNoOutput;
    }
    return exitDone;
}

}  // namespace

extern const Command renderCommand = {
    "render", "FILE OUT.png [--grid] [--minimap] [--assets DIR] [--compression fast|small]",
    "the whole map as the editor draws it, every column and row, into a PNG\n"
    "picture\n"
    "  --grid     draws the grid as well\n"
    "  --minimap  draws the editor's minimap of the map instead\n"
    "  --assets   the editor's artwork folder (default: mapeditor-tool's own)",
    {{"--grid", false}, {"--minimap", false}, {"--assets", true}, compressionOption},
    {{FileRole::Input, FileKind::Map, nullptr, 0}, {FileRole::Output, FileKind::Picture, nullptr, 1}},

    RunRender};
