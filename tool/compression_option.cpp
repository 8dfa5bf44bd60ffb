// SPDX-License-Identifier: MIT
#include "tool/compression_option.h"

bool ReadCompression(const Arguments& args, PngCompression& compression, std::string& error) {
    const std::string value = OptionValue(args, compressionOption.name, "fast");
    if (value == "fast" || value == "small") {
        compression = value == "fast" ? PngCompression::Fast : PngCompression::Small;
        return true;
    }
    error = "--compression takes fast or small, not " + value;
    return false;
}
