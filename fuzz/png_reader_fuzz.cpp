// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the PNG reader of `mapeditor-tool heights import`.
// Besides not crashing or leaking, it must either give a picture whose pixels
// fill its size or refuse with one line saying why.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pictures/png_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes a file name: the bytes go to an in-memory file.
    static const int file = memfd_create("png-fuzz", 0);
    if (file < 0 || ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != ssize_t(size)) std::abort();
    const std::string name = "/proc/self/fd/" + std::to_string(file);
    GreyPicture picture;
    std::string error;
    const auto acceptSize = [](uint32_t width, uint32_t height, std::string& why) {
        if (uint64_t(width) * height <= 65535) return true;
        why = "too many pixels";
        return false;
    };
    if (ReadGreyPng(name.c_str(), acceptSize, picture, error)) {
        if (picture.pixels.size() != size_t(picture.width) * picture.height) std::abort();
    } else if (error.empty() || error.find('\n') != std::string::npos) {
        std::abort();
    }
    return 0;
}
