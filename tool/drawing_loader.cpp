// SPDX-License-Identifier: MIT
#include "tool/drawing_loader.h"

#include <dlfcn.h>

#include "tool/asset_dir.h"

const DrawingLibrary* LoadDrawingLibrary(std::string& error) {
    const std::string path = DrawingLibraryPath();
    // Never closed: SDL may leave exit handlers behind that need its code.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = std::string("Cannot load the drawing library: ") + dlerror();
        return nullptr;
    }
    const auto entry = reinterpret_cast<decltype(&MapDrawingLibrary)>(dlsym(handle, drawingLibraryEntry));
    if (entry == nullptr) {
        error = std::string("Cannot use the drawing library: ") + dlerror();
        return nullptr;
    }
    return entry();
}
