// SPDX-License-Identifier: MIT
// What the XML and JSON readers share: where they stand in the text, the
// line for messages, the first failure's reason, characters named by
// number written out as UTF-8, and file text made safe to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct TextCursor {
    const char* p;
    const char* end;
    long line = 1;
    std::string error;

    bool AtEnd() const { return p >= end; }
    bool StartsWith(const char* s) const;
    // Moves on `n` characters (fewer at the end), counting the lines passed.
    void Advance(size_t n = 1);
    // Keeps the first reason only, with its line: later failures are its echoes.
    bool Fail(const std::string& why);
};

// A cursor at the start of `text`, past a UTF-8 byte order mark.
TextCursor CursorAt(const std::string& text);

// Skips spaces, tabs and line breaks, as both syntaxes define white space.
void SkipSpace(TextCursor& in);

// The value of `c` as a digit of `base` (10 or 16, either case), or -1.
int DigitValue(char c, int base);

// Appends the UTF-8 bytes of the code point `code` (at most 0x10FFFF).
void AppendUtf8(std::string& out, uint32_t code);

// Text from a file as a message may show it: control characters (C0, DEL
// and C1, which terminals obey) written as \n, \e, \x9b and the like, and
// cut after `limit` bytes with the length said, so that a name or value
// neither steers the terminal nor floods it. An empty text shows as "".
std::string ShownText(std::string_view text, size_t limit = 60);
