// maptool render: a map drawn as the editor draws it, into a PNG picture.
#include <strings.h>
#include <sys/stat.h>

#include "map/map_file.h"
#include "maptool/asset_dir.h"
#include "maptool/command_line.h"
#include "maptool/headless_drawing.h"
#include "maptool/picture_file.h"
#include "maptool/subcommands.h"

namespace {

bool EndsWithPng(const std::string& name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".png") == 0;
}

// Whether both names lead to one existing file.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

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
    // A slip of the keyboard must not turn a map file into a picture.
    if (!EndsWithPng(pictureName)) return UsageError("the picture's name must end in .png: " + pictureName);
    if (SameFile(mapName, pictureName)) return UsageError("the picture would replace the map: " + pictureName);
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
