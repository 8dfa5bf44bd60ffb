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

}  // namespace

std::string DefaultAssetDir() {
    const std::string program = RealPath("/proc/self/exe");
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) return MAPTOOL_BUILD_ASSET_DIR;
    const std::string folder = program.substr(0, slash);
    if (folder == RealPath(MAPTOOL_BUILD_DIR)) return MAPTOOL_BUILD_ASSET_DIR;
    // Shown in messages, so without the "bin/.." detour when it exists.
    const std::string installed = folder + "/" + MAPTOOL_INSTALLED_ASSET_DIR;
    const std::string resolved = RealPath(installed.c_str());
    return resolved.empty() ? installed : resolved;
}
