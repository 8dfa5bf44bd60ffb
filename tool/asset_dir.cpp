// SPDX-License-Identifier: MIT
#include "tool/asset_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "files/safe_file.h"

namespace {

// The canonical form of a path, or "" when it does not resolve.
std::string RealPath(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) != nullptr ? std::string(resolved) : std::string();
}

// The folder of the file this program runs from; false with the reason when
// the name the system gives for it no longer leads to that very file.
bool ProgramFolder(std::string& folder, std::string& error) {
    char name[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", name, sizeof name);
    if (length <= 0 || size_t(length) >= sizeof name) {
        error = Reason("the file mapeditor-tool runs from is unknown: /proc/self/exe",
                       length < 0 ? errno : ENAMETOOLONG);
        return false;
    }
    const std::string path(name, size_t(length));
    struct stat running, named;
    if (stat("/proc/self/exe", &running) != 0 || stat(path.c_str(), &named) != 0 || running.st_dev != named.st_dev ||
        running.st_ino != named.st_ino) {
        error = "the file mapeditor-tool runs from was deleted or replaced since it started";
        return false;
    }
    folder = path.substr(0, path.rfind('/'));
    return true;
}

// `inBuild` for the program in its build folder, else `installed`, both
// relative to the program's own folder, as they resolve.
bool BesideProgram(const char* inBuild, const char* installed, std::string& path, std::string& error) {
    std::string folder;
    if (!ProgramFolder(folder, error)) return false;
    path = folder + "/" + (folder == RealPath(MAPEDITOR_TOOL_BUILD_DIR) ? inBuild : installed);
    // Shown in messages, so without the "bin/.." detour when it exists.
    const std::string resolved = RealPath(path.c_str());
    if (!resolved.empty()) path = resolved;
    return true;
}

}  // namespace

std::string DefaultAssetDir() {
    std::string path, error;
    if (BesideProgram(MAPEDITOR_TOOL_BUILD_ASSET_DIR, MAPEDITOR_TOOL_INSTALLED_ASSET_DIR, path, error)) return path;
    // Artwork is only read, never run: the build's serves when nothing
    // better is known.
    path = MAPEDITOR_TOOL_BUILD_DIR "/" MAPEDITOR_TOOL_BUILD_ASSET_DIR;
    const std::string resolved = RealPath(path.c_str());
    return resolved.empty() ? path : resolved;
}

bool DrawingLibraryPath(std::string& path, std::string& error) {
    return BesideProgram(MAPEDITOR_TOOL_BUILD_DRAWING_LIBRARY, MAPEDITOR_TOOL_INSTALLED_DRAWING_LIBRARY, path, error);
}
