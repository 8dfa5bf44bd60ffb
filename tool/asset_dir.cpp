// SPDX-License-Identifier: MIT
#include "tool/asset_dir.h"

#include <climits>
#include <cstdlib>

namespace {

// The canonical form of a path, or "" when it does not resolve.
std::string RealPath(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) != nullptr ? std::string(resolved) : std::string();
}

// `inBuild` for the program in its build folder, else `installed` (relative
// to the program's folder) as it resolves.
std::string BesideProgram(const char* inBuild, const char* installed) {
    const std::string program = RealPath("/proc/self/exe");
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) return inBuild;
    const std::string folder = program.substr(0, slash);
    if (folder == RealPath(MAPEDITOR_TOOL_BUILD_DIR)) return inBuild;
    // Shown in messages, so without the "bin/.." detour when it exists.
    const std::string path = folder + "/" + installed;
    const std::string resolved = RealPath(path.c_str());
    return resolved.empty() ? path : resolved;
}

}  // namespace

std::string DefaultAssetDir() { return BesideProgram(MAPEDITOR_TOOL_BUILD_ASSET_DIR, MAPEDITOR_TOOL_INSTALLED_ASSET_DIR); }

std::string DrawingLibraryPath() {
    return BesideProgram(MAPEDITOR_TOOL_BUILD_DRAWING_LIBRARY, MAPEDITOR_TOOL_INSTALLED_DRAWING_LIBRARY);
}
