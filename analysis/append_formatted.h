// SPDX-License-Identifier: MIT
// printf-style text appended to a string, for the reports the analysis and
// the tool put together.
#pragma once

#include <string>

// Appends printf-style text to `out`, however long it comes out.
void AppendFormatted(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same text as a string of its own, for a message made in one piece.
std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
