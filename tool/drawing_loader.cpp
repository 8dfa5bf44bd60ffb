// SPDX-License-Identifier: MIT
#include "tool/drawing_loader.h"

#include <dlfcn.h>

#include "tool/asset_dir.h"

const DrawingLibrary* LoadDrawingLibrary(std::string& error) {
    std::string path;
    if (!DrawingLibraryPath(path, error)) {
        error = "Cannot find the drawing library: " + error;
        return nullptr;
    }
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
    // A table of another layout would be called at the wrong places.
    const DrawingLibrary* library = entry();
    if (library == nullptr || library->version != drawingTableVersion) {
        error = "Cannot use the drawing library: its table is of another version than mapeditor-tool's";
        return nullptr;
    }
    return library;
}
