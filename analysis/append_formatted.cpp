// SPDX-License-Identifier: MIT
#include "analysis/append_formatted.h"

#include <cstdarg>
#include <cstdio>

namespace {

void AppendFormattedList(std::string& out, const char* format, va_list args) {
    va_list again;
    // The first vsnprintf uses up `args`, so the second pass writes from this copy.
    va_copy(again, args);
    // Measuring with a null buffer gives the length without the terminator; an error or empty text
    // appends nothing.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    if (length > 0) {
        const size_t start = out.size();
        out.resize(start + size_t(length) + 1);
        std::vsnprintf(&out[start], size_t(length) + 1, format, again);
        out.resize(start + size_t(length));
    }
    va_end(again);
}

}  // namespace

void AppendFormatted(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormattedList(out, format, args);
    va_end(args);
}

std::string Formatted(const char* format, ...) {
    std::string text;
    va_list args;
    va_start(args, format);
    AppendFormattedList(text, format, args);
    va_end(args);
    return text;
}
