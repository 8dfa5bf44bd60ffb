// maptool: looks at ".map" files without the editor's display: reports on
// them, checks them and draws them into PNG pictures.
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "map/map_file.h"
#include "maptool/asset_dir.h"
#include "maptool/headless_drawing.h"
#include "maptool/map_report.h"
#include "maptool/picture_file.h"
#include "maptool/steep_slopes.h"

namespace {

// Exit statuses, as the README lists them.
constexpr int exitDone = 0;
constexpr int exitBadMap = 1;    // the map cannot be loaded, or check found faults
constexpr int exitUsage = 2;     // the command line is wrong
constexpr int exitNoPicture = 3; // artwork, SDL or the picture file failed

const char usageText[] =
    "Usage: maptool info FILE\n"
    "       maptool check FILE\n"
    "       maptool render FILE OUT.png [--grid] [--minimap] [--assets DIR]\n"
    "       maptool --help\n"
    "\n"
    "Looks at a \".map\" file of the map editor without opening the editor.\n"
    "\n"
    "  info    the size, the players, the landing sites, each owner's cells and\n"
    "          landing sites, a height histogram, and how many neighbouring\n"
    "          cells are more than one level apart\n"
    "  check   one line for each fault: what the editor's loader refuses (line\n"
    "          and cell), and each pair of neighbouring cells more than one\n"
    "          level apart (position and neighbour); silent when there is none\n"
    "  render  the whole map as the editor draws it, every column and row, into\n"
    "          a PNG picture\n"
    "          --grid     draws the grid as well\n"
    "          --minimap  draws the editor's minimap of the map instead\n"
    "          --assets   the editor's artwork folder (default: the installed one)\n"
    "\n"
    "Exit status: 0 done (check: no fault), 1 the map cannot be loaded or has\n"
    "faults, 2 a wrong command line, 3 the picture cannot be made.\n";

struct Arguments {
    std::string command;
    std::vector<std::string> files;
    bool grid = false;
    bool minimap = false;
    bool help = false;
    std::string assetDir = DefaultAssetDir();
};

int UsageError(const std::string& why) {
    std::fprintf(stderr, "maptool: %s\nTry 'maptool --help'.\n", why.c_str());
    return exitUsage;
}

// False (with the reason) for an option nobody knows or one missing its value.
bool ParseArguments(int argc, char** argv, Arguments& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            out.help = true;
        } else if (word == "--grid") {
            out.grid = true;
        } else if (word == "--minimap") {
            out.minimap = true;
        } else if (word == "--assets") {
            if (i + 1 == argc) {
                error = "--assets needs a folder";
                return false;
            }
            out.assetDir = argv[++i];
        } else if (word.rfind("--assets=", 0) == 0) {
            out.assetDir = word.substr(9);
        } else if (word.size() > 1 && word[0] == '-') {
            error = "unknown option " + word;
            return false;
        } else if (out.command.empty()) {
            out.command = word;
        } else {
            out.files.push_back(word);
        }
    }
    return true;
}

bool EndsWithPng(const std::string& name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".png") == 0;
}

// Whether both names lead to one existing file.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

int Info(const std::string& fileName) {
    ParsedMap map;
    std::string error;
    if (!ReadMapFile(fileName.c_str(), map, error)) {
        std::fprintf(stderr, "maptool: %s: %s\n", fileName.c_str(), error.c_str());
        return exitBadMap;
    }
    std::fputs(FormatReport(MakeReport(map), fileName.c_str()).c_str(), stdout);
    return exitDone;
}

int Check(const std::string& fileName) {
    ParsedMap map;
    std::string error;
    if (!ReadMapFile(fileName.c_str(), map, error)) {
        std::printf("%s: %s\n", fileName.c_str(), error.c_str());
        return exitBadMap;
    }
    const long faults = ForEachSteepSlope(map, [&](const SteepSlope& s) {
        std::printf("%s: %d,%d (cell %zu, height %d) and its neighbour %d,%d (cell %zu, height %d) are %d levels apart\n",
                    fileName.c_str(), s.x, s.y, s.cell, int(s.height), s.otherX, s.otherY, s.otherCell,
                    int(s.otherHeight), std::abs(int(s.height) - int(s.otherHeight)));
    });
    return faults == 0 ? exitDone : exitBadMap;
}

int Render(const Arguments& args) {
    const std::string& mapName = args.files[0];
    const std::string& pictureName = args.files[1];
    // A slip of the keyboard must not turn a map file into a picture.
    if (!EndsWithPng(pictureName)) return UsageError("the picture's name must end in .png: " + pictureName);
    if (SameFile(mapName, pictureName)) return UsageError("the picture would replace the map: " + pictureName);
    if (args.grid && args.minimap) return UsageError("the minimap has no grid: use --grid or --minimap");

    ParsedMap map;
    std::string error;
    if (!ReadMapFile(mapName.c_str(), map, error)) {
        std::fprintf(stderr, "maptool: %s: %s\n", mapName.c_str(), error.c_str());
        return exitBadMap;
    }
    if (!StartHeadlessDrawing(args.assetDir.c_str(), error)) {
        std::fprintf(stderr, "maptool: %s\n", error.c_str());
        return exitNoPicture;
    }
    const bool drawn = WritePicture(map, pictureName.c_str(), args.grid, args.minimap, error);
    StopHeadlessDrawing();
    if (!drawn) {
        std::fprintf(stderr, "maptool: %s: %s\n", pictureName.c_str(), error.c_str());
        return exitNoPicture;
    }
    return exitDone;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    std::string error;
    if (!ParseArguments(argc, argv, args, error)) return UsageError(error);
    if (args.help) {
        std::fputs(usageText, stdout);
        return exitDone;
    }
    if (args.command.empty()) return UsageError("no command given");
    const bool render = args.command == "render";
    if (args.command != "info" && args.command != "check" && !render)
        return UsageError("unknown command " + args.command);
    const size_t wanted = render ? 2 : 1;
    if (args.files.size() != wanted)
        return UsageError(args.command + (render ? " needs a map file and a picture file" : " needs one map file"));
    if (!render && (args.grid || args.minimap)) return UsageError("--grid and --minimap go with render");
    if (args.command == "info") return Info(args.files[0]);
    if (args.command == "check") return Check(args.files[0]);
    return Render(args);
}
