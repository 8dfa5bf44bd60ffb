// SPDX-License-Identifier: MIT
#include "tool/command_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "artwork/artwork_files.h"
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
        if (file.role == FileRole::Output) {
            if (name.empty()) {
                error = std::string("the ") + NounOf(file.kind) + "'s name is empty";
                return false;
            }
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
    std::string assetDir;
    for (const NamedFile& out : named) {
        if (out.role != FileRole::Output) continue;
        if (assetDir.empty()) assetDir = OptionValue(args, "--assets", DefaultAssetDir());
        // What the editor starts from, perhaps an installed copy the map
        // folder links to: a write there could stop the next start.
        if (IsArtworkFile(out.name.c_str(), ".") || IsArtworkFile(out.name.c_str(), assetDir.c_str())) {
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
