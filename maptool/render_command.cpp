// maptool render: a map drawn as the editor draws it, into a PNG picture.
#include "map/map_file.h"
#include "maptool/asset_dir.h"
#include "maptool/command_line.h"
#include "maptool/headless_drawing.h"
#include "maptool/picture_file.h"
#include "maptool/picture_name.h"
#include "maptool/subcommands.h"

namespace {

int RunRender(const std::vector<std::string>& given) {
    Arguments args;
    std::string error;
    if (!ParseArguments(given, {{"--grid", false}, {"--minimap", false}, {"--assets", true}}, args, error))
        return UsageError(error);
    if (args.words.size() != 2) return UsageError("render needs a map file and a picture file");
    const std::string& mapName = args.words[0];
    const std::string& pictureName = args.words[1];
    const bool grid = HasOption(args, "--grid");
    const bool minimap = HasOption(args, "--minimap");
    if (!IsFitPictureName(mapName, pictureName, error)) return UsageError(error);
    if (grid && minimap) return UsageError("the minimap has no grid: use --grid or --minimap");

    ParsedMap map;
    if (!ReadMapFile(InputPath(mapName), FileKinds::Any, map, error)) {
        ReportError(DisplayName(mapName) + ": " + error);
        return exitBadMap;
    }
    const std::string assetDir = OptionValue(args, "--assets", DefaultAssetDir());
    if (!StartHeadlessDrawing(assetDir.c_str(), error)) {
        ReportError(error);
        return exitNoOutput;
    }
    const bool drawn = WritePicture(map, pictureName.c_str(), grid, minimap, error);
    StopHeadlessDrawing();
    if (!drawn) {
        ReportError(pictureName + ": " + error);
        return exitNoOutput;
    }
    return exitDone;
}

}  // namespace

extern const Subcommand renderCommand = {
    "render", "FILE OUT.png [--grid] [--minimap] [--assets DIR]",
    "the whole map as the editor draws it, every column and row, into a PNG\n"
    "picture\n"
    "  --grid     draws the grid as well\n"
    "  --minimap  draws the editor's minimap of the map instead\n"
    "  --assets   the editor's artwork folder (default: maptool's own)",
    RunRender};
