// SPDX-License-Identifier: MIT
#include "tiled/text_cursor.h"

#include <cstring>

// The length check comes first, so memcmp never reads past `end`; no terminator is needed in the
// text.
bool TextCursor::StartsWith(const char* s) const {
    const size_t n = std::strlen(s);
    return size_t(end - p) >= n && std::memcmp(p, s, n) == 0;
}

void TextCursor::Advance(size_t n) {
    // Stops at `end`, so a count past the end is harmless. `line` stays the line of `p` only while
    // every move that can cross a newline goes through here.
    for (size_t i = 0; i < n && p < end; ++i, ++p) {
        if (*p == '\n') ++line;
    }
}

bool TextCursor::Fail(const std::string& why) {
    // Always returns false, so a caller can write `return in.Fail(...)`. An error already set is
    // never overwritten.
    if (error.empty()) error = "line " + std::to_string(line) + ": " + why;
    return false;
}

TextCursor CursorAt(const std::string& text) {
    TextCursor in{text.data(), text.data() + text.size(), 1, {}};
    // The mark holds no newline, so moving `p` directly leaves `line` at 1.
    if (in.StartsWith("\xEF\xBB\xBF")) in.p += 3;
    return in;
}

void SkipSpace(TextCursor& in) {
    while (!in.AtEnd() && (*in.p == ' ' || *in.p == '\t' || *in.p == '\n' || *in.p == '\r')) in.Advance();
}

// For example, 'b' gives 11 in base 16 and -1 in base 10.
int DigitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// For example, 0xE9 takes the two-byte branch: 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9,
// giving C3 A9.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

std::string ShownText(std::string_view text, size_t limit) {
    if (text.empty()) return "\"\"";  // never an empty word in a message
    std::string out;
    size_t shown = text.size() > limit ? limit : text.size();
    // Cut between characters, not inside one.
    while (shown > 0 && shown < text.size() && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) --shown;
    for (size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // C1 controls are U+0080..U+009F, in UTF-8 the bytes C2 80..C2 9F.
        const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == 0x1B) out += "\\e";
        else if (c == '\\') out += "\\\\";
        else if (c < 0x20 || c == 0x7F || c1) {
            // For a C1 control, the second byte is the one shown (\x80..\x9f), and `i` moves past
            // it, so the C2 lead byte is never printed.
            const unsigned value = c1 ? static_cast<unsigned char>(text[++i]) : c;
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[value >> 4];
            out += hex[value & 15];
        } else {
            out += char(c);
        }
    }
    // The full length is reported, for example "... (200 bytes)".
    if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}
