// SPDX-License-Identifier: MIT
// A small JSON reader (RFC 8259) for the files Tiled writes (TMJ maps, TSJ
// tilesets), and the string escaping its writers need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class JsonType : uint8_t { Null, Bool, Number, String, Array, Object };

struct JsonValue {
    JsonType type = JsonType::Null;
    bool boolean = false;
    double number = 0;
    std::string text;              // a string's value
    std::vector<JsonValue> items;  // an array's items that are not all numbers; an object's member values
    std::vector<std::string> keys; // an object's member names, in order
    // An array of numbers only (a layer's tiles) is kept here instead of in
    // `items`: a 256 x 510 map has 65,280 of them per layer.
    std::vector<double> numbers;
};

// Reads a whole document. False with a one-line reason naming the line for
// anything malformed or nested deeper than a Tiled file ever is.
bool ParseJson(const std::string& text, JsonValue& out, std::string& error);

// The member's value, or null when `object` is no object or has no member of that name.
const JsonValue* JsonMember(const JsonValue& object, const char* key);

// Appends `text` as a JSON string, quotes included.
void AppendJsonString(std::string& out, const std::string& text);
