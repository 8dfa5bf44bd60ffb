// SPDX-License-Identifier: MIT
// A small JSON reader (RFC 8259) for the files Tiled writes (TMJ maps, TSJ
// tilesets), and the string escaping its writers need.
//
// The tree is compact: every value is one small record in a flat list,
// strings are spans of the file's own text unless escapes change them, so
// that `{}` repeated costs a few times its size, not a hundred bytes each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class JsonType : uint8_t { Null, Bool, Number, String, Array, Object };

constexpr uint32_t jsonNone = 0xFFFFFFFFu;

// A string: of the file when `decoded` is false, else of the document's decoded text.
struct JsonSpan {
    uint32_t offset = 0;
    uint32_t length : 31;
    uint32_t decoded : 1;
    JsonSpan() : length(0), decoded(0) {}
};

struct JsonValue {
    double number = 0;
    JsonSpan text;  // a string's value
    JsonSpan key;   // the member name of an object's member
    uint32_t firstItem = jsonNone;    // an array's first item, an object's first member
    uint32_t nextSibling = jsonNone;  // the next item or member of the same array or object
    uint32_t itemCount = 0;
    uint32_t begin = 0, end = 0;  // the value's stretch of the file, for edits that keep every other byte
    JsonType type = JsonType::Null;
    bool boolean = false;
};

struct JsonDocument {
    std::string text;     // the file
    std::string decoded;  // strings whose escapes were replaced
    std::vector<JsonValue> values;  // the top value first, then depth first
};

// Reads a whole document (taking `text` over). False with a one-line
// reason naming the line for anything malformed, nested deeper than a
// Tiled file ever is, or whose tree would take more than `budget` bytes.
bool ParseJson(std::string text, size_t budget, JsonDocument& out, std::string& error);

std::string_view JsonString(const JsonDocument& document, JsonSpan span);

// The member's value, or jsonNone when `object` is no object or has no
// member of that name; of a name given twice, the last, as Tiled reads it.
uint32_t JsonMember(const JsonDocument& document, uint32_t object, std::string_view key);

// Appends `text` as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text);
