// SPDX-License-Identifier: MIT
#include "tiled/json_tree.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tiled/text_cursor.h"

namespace {

constexpr int maxDepth = 64;

bool ReadLiteral(TextCursor& in, const char* word) {
    if (!in.StartsWith(word)) return in.Fail("an unknown word");
    in.p += std::strlen(word);
    return true;
}

bool ReadHex4(TextCursor& in, uint32_t& code) {
    if (in.end - in.p < 4) return in.Fail("the file ends inside a \\u escape");
    code = 0;
    for (int i = 0; i < 4; ++i, ++in.p) {
        const int digit = DigitValue(*in.p, 16);
        if (digit < 0) return in.Fail("a malformed \\u escape");
        code = code * 16 + uint32_t(digit);
    }
    return true;
}

bool ReadString(TextCursor& in, std::string& out) {
    ++in.p;  // '"'
    out.clear();
    while (true) {
        if (in.AtEnd()) return in.Fail("the file ends inside a string");
        const unsigned char c = static_cast<unsigned char>(*in.p);
        if (c == '"') {
            ++in.p;
            return true;
        }
        if (c < 0x20) return in.Fail("a control character inside a string");
        if (c != '\\') {
            out += char(c);
            ++in.p;
            continue;
        }
        ++in.p;
        if (in.AtEnd()) return in.Fail("the file ends inside a string");
        const char e = *in.p++;
        switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t code;
                if (!ReadHex4(in, code)) return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    uint32_t low;
                    if (in.end - in.p < 2 || in.p[0] != '\\' || in.p[1] != 'u') return in.Fail("a lone surrogate");
                    in.p += 2;
                    if (!ReadHex4(in, low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return in.Fail("a lone surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    return in.Fail("a lone surrogate");
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                return in.Fail("an unknown escape in a string");
        }
    }
}

bool ReadNumber(TextCursor& in, double& value) {
    const char* start = in.p;
    if (!in.AtEnd() && *in.p == '-') ++in.p;
    if (in.AtEnd() || *in.p < '0' || *in.p > '9') return in.Fail("a malformed number");
    if (*in.p == '0') {
        ++in.p;
    } else {
        while (!in.AtEnd() && *in.p >= '0' && *in.p <= '9') ++in.p;
    }
    if (!in.AtEnd() && *in.p == '.') {
        ++in.p;
        if (in.AtEnd() || *in.p < '0' || *in.p > '9') return in.Fail("a malformed number");
        while (!in.AtEnd() && *in.p >= '0' && *in.p <= '9') ++in.p;
    }
    if (!in.AtEnd() && (*in.p == 'e' || *in.p == 'E')) {
        ++in.p;
        if (!in.AtEnd() && (*in.p == '+' || *in.p == '-')) ++in.p;
        if (in.AtEnd() || *in.p < '0' || *in.p > '9') return in.Fail("a malformed number");
        while (!in.AtEnd() && *in.p >= '0' && *in.p <= '9') ++in.p;
    }
    // strtod needs a terminated copy: the text may end right after the number.
    char digits[64];
    const size_t length = size_t(in.p - start);
    if (length >= sizeof digits) return in.Fail("a number too long");
    std::memcpy(digits, start, length);
    digits[length] = '\0';
    value = std::strtod(digits, nullptr);
    return true;
}

bool ReadValue(TextCursor& in, JsonValue& out, int depth);

// Steps past an array's or object's opening bracket; true when the closing
// one follows at once.
bool OpensEmpty(TextCursor& in, char close) {
    ++in.p;
    SkipSpace(in);
    if (in.AtEnd() || *in.p != close) return false;
    ++in.p;
    return true;
}

// After an item of an array or a member of an object (`what`): `done` at
// the closing bracket, else past the comma; false with a reason for
// anything else.
bool ReadSeparator(TextCursor& in, char close, const char* what, bool& done) {
    SkipSpace(in);
    if (in.AtEnd()) return in.Fail(std::string("the file ends inside ") + what);
    done = *in.p == close;
    if (!done && *in.p != ',') return in.Fail(std::string("a , or ") + close + " is missing in " + what);
    ++in.p;
    return true;
}

bool ReadArray(TextCursor& in, JsonValue& out, int depth) {
    out.type = JsonType::Array;
    if (OpensEmpty(in, ']')) return true;
    bool onlyNumbers = true;
    for (bool done = false; !done;) {
        SkipSpace(in);
        JsonValue item;
        if (!ReadValue(in, item, depth + 1)) return false;
        if (onlyNumbers && item.type == JsonType::Number) {
            out.numbers.push_back(item.number);
        } else {
            if (onlyNumbers) {
                // The numbers so far become items like the rest.
                for (const double n : out.numbers) {
                    JsonValue number;
                    number.type = JsonType::Number;
                    number.number = n;
                    out.items.push_back(number);
                }
                out.numbers.clear();
                onlyNumbers = false;
            }
            out.items.push_back(std::move(item));
        }
        if (!ReadSeparator(in, ']', "an array", done)) return false;
    }
    return true;
}

bool ReadObject(TextCursor& in, JsonValue& out, int depth) {
    out.type = JsonType::Object;
    if (OpensEmpty(in, '}')) return true;
    for (bool done = false; !done;) {
        SkipSpace(in);
        if (in.AtEnd() || *in.p != '"') return in.Fail("a member name is missing in an object");
        std::string key;
        if (!ReadString(in, key)) return false;
        SkipSpace(in);
        if (in.AtEnd() || *in.p != ':') return in.Fail("a : is missing after \"" + key + "\"");
        ++in.p;
        SkipSpace(in);
        JsonValue value;
        if (!ReadValue(in, value, depth + 1)) return false;
        out.keys.push_back(std::move(key));
        out.items.push_back(std::move(value));
        if (!ReadSeparator(in, '}', "an object", done)) return false;
    }
    return true;
}

bool ReadValue(TextCursor& in, JsonValue& out, int depth) {
    if (depth > maxDepth) return in.Fail("values nested too deep");
    SkipSpace(in);
    if (in.AtEnd()) return in.Fail("the file ends where a value should be");
    switch (*in.p) {
        case '{': return ReadObject(in, out, depth);
        case '[': return ReadArray(in, out, depth);
        case '"':
            out.type = JsonType::String;
            return ReadString(in, out.text);
        case 't':
            out.type = JsonType::Bool;
            out.boolean = true;
            return ReadLiteral(in, "true");
        case 'f':
            out.type = JsonType::Bool;
            return ReadLiteral(in, "false");
        case 'n':
            return ReadLiteral(in, "null");
        default:
            out.type = JsonType::Number;
            return ReadNumber(in, out.number);
    }
}

}  // namespace

bool ParseJson(const std::string& text, JsonValue& out, std::string& error) {
    TextCursor in = CursorAt(text);
    out = JsonValue();
    bool ok = ReadValue(in, out, 0);
    if (ok) {
        SkipSpace(in);
        if (!in.AtEnd()) ok = in.Fail("text after the document's end");
    }
    if (!ok) error = in.error;
    return ok;
}

const JsonValue* JsonMember(const JsonValue& object, const char* key) {
    if (object.type != JsonType::Object) return nullptr;
    for (size_t i = 0; i < object.keys.size(); ++i) {
        if (object.keys[i] == key) return &object.items[i];
    }
    return nullptr;
}

void AppendJsonString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(u));
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}
