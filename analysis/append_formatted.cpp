// SPDX-License-Identifier: MIT
#include "analysis/append_formatted.h"

#include <cstdarg>
#include <cstdio>

void AppendFormatted(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        const size_t start = out.size();
        out.resize(start + size_t(length) + 1);
        std::vsnprintf(&out[start], size_t(length) + 1, format, again);
        out.resize(start + size_t(length));
    }
    va_end(again);
}
