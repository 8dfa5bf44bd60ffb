// SPDX-License-Identifier: MIT
#include "tool/command_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "artwork/artwork_files.h"
#include "files/safe_file.h"
#include "tiled/tiled_mapping.h"
#include "tool/asset_dir.h"

namespace {

struct NamedFile {
    FileRole role;
    const char* noun;  // as messages call it: "map", "picture", ...
    std::string name;
    bool replaceable;
};

const char* NounOf(FileKind kind) {
    switch (kind) {
        case FileKind::Map: return "map";
        case FileKind::Picture: return "picture";
        default: return "Tiled map";
    }
}

// The name rules, both ways: a map's text never replaces a picture or a
// Tiled file, and a picture or a Tiled map never replaces a map.
bool FollowsNameRule(FileKind kind, const std::string& name, std::string& error) {
    switch (kind) {
        case FileKind::Map:
            for (const char* ending : {".png", ".tmx", ".tmj", ".tsx", ".tsj", ".json"}) {
                if (!EndsWith(name, ending)) continue;
                error = std::string("the map's name must not end in ") + ending + ": " + name;
                return false;
            }
            return true;
        case FileKind::Picture:
            if (EndsWith(name, ".png")) return true;
            error = "the picture's name must end in .png: " + name;
            return false;
        default:
            if (EndsWith(name, ".tmx") || EndsWith(name, ".tmj")) return true;
            error = "the Tiled map's name must end in .tmx or .tmj: " + name;
            return false;
    }
}

// Whether `output` leads, through links, to the file `input` is read from
// ("-": standard input, which may be a file too).
bool SameFile(const std::string& input, const std::string& output) {
    struct stat in, out;
    if (stat(output.c_str(), &out) != 0) return false;
    if ((input == "-" ? fstat(STDIN_FILENO, &in) : stat(input.c_str(), &in)) != 0) return false;
    return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

// Where a write to each file the editor starts from would land: in the
// working folder, in the --assets folder and in the artwork mapeditor-tool
// draws with itself, which every user's map folder may link to.
std::vector<FileSpot> ArtworkSpots(const Arguments& args) {
    std::vector<std::string> folders = {".", DefaultAssetDir()};
    if (HasOption(args, "--assets")) folders.push_back(OptionValue(args, "--assets"));
    std::vector<FileSpot> spots;
    for (const std::string& folder : folders) {
        for (const std::string& file : ArtworkFileNames()) {
            FileSpot spot;
            std::string error;
            if (LocateTarget(ArtworkPath(folder.c_str(), file).c_str(), spot, error)) spots.push_back(spot);
        }
    }
    return spots;
}

// Whether a write to `name` would land on one of `artwork`, by whatever
// path and links it gets there, or create one of them. A name the writer
// could not begin (no such folder) is left for the write to refuse.
bool WouldWriteArtwork(const std::string& name, const std::vector<FileSpot>& artwork) {
    FileSpot spot;
    std::string error;
    if (!LocateTarget(name.c_str(), spot, error)) return false;
    for (const FileSpot& file : artwork)
        if (SameSpot(spot, file)) return true;
    return false;
}

}  // namespace

bool CheckCommandFiles(const char* command, const std::vector<FileArgument>& files, const Arguments& args,
                       std::string& error) {
    std::vector<NamedFile> named;
    for (const FileArgument& file : files) {
        std::string name;
        if (file.option != nullptr) {
            if (!HasOption(args, file.option)) continue;
            name = OptionValue(args, file.option);
        } else {
            if (file.word >= args.words.size()) continue;
            name = args.words[file.word];
        }
        if (name.empty()) {
            error = std::string("the ") + NounOf(file.kind) + "'s name is empty";
            return false;
        }
        if (file.role == FileRole::Output) {
            if (name == "-") {
                error = std::string(command) + " writes a file, not standard output";
                return false;
            }
            if (!FollowsNameRule(file.kind, name, error)) return false;
        }
        named.push_back(NamedFile{file.role, NounOf(file.kind), name, file.replaceable});
        // A Tiled map is written with its tileset pictures.
        if (file.role == FileRole::Output && file.kind == FileKind::TiledMap) {
            for (const std::string& picture : TilesetPictureNames(name.substr(0, name.size() - 4)))
                named.push_back(NamedFile{FileRole::Output, "tileset picture", picture, false});
        }
    }
    // Looked up only by commands that write.
    const bool writes =
        std::any_of(named.begin(), named.end(), [](const NamedFile& f) { return f.role == FileRole::Output; });
    const std::vector<FileSpot> artwork = writes ? ArtworkSpots(args) : std::vector<FileSpot>();
    for (const NamedFile& out : named) {
        if (out.role != FileRole::Output) continue;
        // What the editor starts from, perhaps an installed copy the map
        // folder links to: a write there could stop the next start. The
        // working folder's names count even where the file is missing.
        if (IsArtworkFile(out.name.c_str(), ".") || WouldWriteArtwork(out.name, artwork)) {
            error = "the editor's own artwork has that name: " + out.name;
            return false;
        }
        for (const NamedFile& in : named) {
            if (in.role != FileRole::Input || in.replaceable || !SameFile(in.name, out.name)) continue;
            error = std::string("the ") + out.noun + " would replace the " + in.noun + ": " + out.name;
            return false;
        }
    }
    return true;
}
