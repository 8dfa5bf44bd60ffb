// SPDX-License-Identifier: MIT
#include "tiled/json_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tiled/text_cursor.h"

namespace {

// ReadValue refuses a value deeper than this; the top value is at depth 0 and each item one
// deeper, so 65 levels of nesting are read and a 66th is refused.
constexpr int maxDepth = 64;

// Reads one value and everything inside it into `doc`, adding each value to doc.values before its
// items, so a container's index is fixed before its children are read; every refusal goes through
// in.Fail, which keeps the reason in in.error.
struct JsonReader {
    TextCursor in;
    JsonDocument& doc;
    size_t budget;

    // Counts the value list and the decoded strings, not the file text, against `budget`; the
    // message gives the budget in whole megabytes, so 67108864 bytes prints 64.
    bool WithinBudget() {
        if (doc.values.size() * sizeof(JsonValue) + doc.decoded.size() <= budget) return true;
        return in.Fail("the file holds more values and text than " + std::to_string(budget >> 20) +
                       " MB can keep, more than any map needs");
    }

    // Only the first letter chose the word; a text such as "nul" is refused here, while letters
    // after a full word are left for the separator check to refuse.
    bool ReadLiteral(const char* word) {
        if (!in.StartsWith(word)) return in.Fail("an unknown word");
        in.p += std::strlen(word);
        return true;
    }

    // Reads exactly four hex digits into `code`: "00e9" gives 0xE9. A character DigitValue cannot
    // read comes back negative and is refused.
    bool ReadHex4(uint32_t& code) {
        if (in.end - in.p < 4) return in.Fail("the file ends inside a \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i, ++in.p) {
            const int digit = DigitValue(*in.p, 16);
            if (digit < 0) return in.Fail("a malformed \\u escape");
            code = code * 16 + uint32_t(digit);
        }
        return true;
    }

    // A string kept as a span of the file until an escape changes it.
    bool ReadString(JsonSpan& span) {
        // On entry in.p is at the opening quote. A plain string's span points into doc.text; from
        // the first escape on, the whole string is built in doc.decoded instead, so "a\nb" ends as
        // a 3-byte span into decoded.
        ++in.p;  // '"'
        const char* start = in.p;
        bool plain = true;
        const size_t decodedStart = doc.decoded.size();
        while (true) {
            if (in.AtEnd()) return in.Fail("the file ends inside a string");
            const unsigned char c = static_cast<unsigned char>(*in.p);
            if (c == '"') {
                span.decoded = plain ? 0 : 1;
                // Offsets fit in 32 bits because ParseJson refuses text of 2^31 bytes or more.
                span.offset = plain ? uint32_t(start - doc.text.data()) : uint32_t(decodedStart);
                span.length = plain ? uint32_t(in.p - start) : uint32_t(doc.decoded.size() - decodedStart);
                ++in.p;
                return WithinBudget();
            }
            if (c < 0x20) return in.Fail("a control character inside a string");
            if (c != '\\') {
                if (!plain) doc.decoded += char(c);
                ++in.p;
                continue;
            }
            // At the first escape the plain part read so far is copied over, so the decoded string
            // is whole.
            if (plain) doc.decoded.append(start, in.p);
            plain = false;
            ++in.p;
            if (in.AtEnd()) return in.Fail("the file ends inside a string");
            const char e = *in.p++;
            std::string& out = doc.decoded;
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
                    uint32_t code = 0;
                    if (!ReadHex4(code)) return false;
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        uint32_t low = 0;
                        if (in.end - in.p < 2 || in.p[0] != '\\' || in.p[1] != 'u') return in.Fail("a lone surrogate");
                        in.p += 2;
                        if (!ReadHex4(low)) return false;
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

    // Checks the JSON number grammar before converting: a leading 0 takes no more digits, so "01"
    // reads as 0 and leaves "1" for the separator check; a dot and an exponent each need a digit
    // after them.
    bool ReadNumber(double& value) {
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
        // Numbers of 64 characters or more are refused, leaving room for the terminator.
        if (length >= sizeof digits) return in.Fail("a number too long");
        std::memcpy(digits, start, length);
        digits[length] = '\0';
        value = std::strtod(digits, nullptr);
        return true;
    }

    // Steps past an array's or object's opening bracket; true when the
    // closing one follows at once.
    bool OpensEmpty(char close) {
        ++in.p;
        SkipSpace(in);
        if (in.AtEnd() || *in.p != close) return false;
        ++in.p;
        return true;
    }

    // After an item of an array or a member of an object (`what`): `done`
    // at the closing bracket, else past the comma; false with a reason for
    // anything else.
    bool ReadSeparator(char close, const char* what, bool& done) {
        SkipSpace(in);
        if (in.AtEnd()) return in.Fail(std::string("the file ends inside ") + what);
        // At the closing bracket `done` is set and the bracket, like a comma, is stepped past.
        done = *in.p == close;
        if (!done && *in.p != ',') return in.Fail(std::string("a , or ") + close + " is missing in " + what);
        ++in.p;
        return true;
    }

    // The items of an array or the members of an object; `object` reads a
    // name before each value.
    bool ReadItems(uint32_t index, bool object, int depth) {
        const char close = object ? '}' : ']';
        if (OpensEmpty(close)) return true;
        uint32_t last = jsonNone;
        for (bool done = false; !done;) {
            SkipSpace(in);
            JsonSpan key;
            if (object) {
                if (in.AtEnd() || *in.p != '"') return in.Fail("a member name is missing in an object");
                if (!ReadString(key)) return false;
                SkipSpace(in);
                if (in.AtEnd() || *in.p != ':')
                    return in.Fail("a : is missing after \"" + ShownText(JsonString(doc, key)) + "\"");
                ++in.p;
            }
            // The item's index is the slot ReadValue is about to add; it is linked to the parent
            // or to the previous item before reading, and indices are kept rather than references
            // because the list can grow while the item is read.
            const uint32_t item = uint32_t(doc.values.size());
            if (last == jsonNone) doc.values[index].firstItem = item;
            else doc.values[last].nextSibling = item;
            last = item;
            ++doc.values[index].itemCount;
            if (!ReadValue(depth + 1)) return false;
            // The key is stored only after ReadValue, which is what creates the item's slot.
            doc.values[item].key = key;
            if (!ReadSeparator(close, object ? "an object" : "an array", done)) return false;
        }
        return true;
    }

    // Records where the value's text begins and ends in the file, also when reading fails partway,
    // so `end` marks where it stopped.
    bool ReadValue(int depth) {
        if (depth > maxDepth) return in.Fail("values nested too deep");
        SkipSpace(in);
        if (in.AtEnd()) return in.Fail("the file ends where a value should be");
        const uint32_t index = uint32_t(doc.values.size());
        doc.values.emplace_back();
        if (!WithinBudget()) return false;
        doc.values[index].begin = uint32_t(in.p - doc.text.data());
        const bool read = ReadValueAt(index, depth);
        doc.values[index].end = uint32_t(in.p - doc.text.data());
        return read;
    }

    // The first character picks the kind; anything else is tried as a number, which refuses it
    // when no number starts there. null sets no type and false sets no boolean, leaving what the
    // new value already holds.
    bool ReadValueAt(uint32_t index, int depth) {
        switch (*in.p) {
            case '{':
                doc.values[index].type = JsonType::Object;
                return ReadItems(index, true, depth);
            case '[':
                doc.values[index].type = JsonType::Array;
                return ReadItems(index, false, depth);
            case '"': {
                JsonSpan text;
                if (!ReadString(text)) return false;
                doc.values[index].type = JsonType::String;
                doc.values[index].text = text;
                return true;
            }
            case 't':
                doc.values[index].type = JsonType::Bool;
                doc.values[index].boolean = true;
                return ReadLiteral("true");
            case 'f':
                doc.values[index].type = JsonType::Bool;
                return ReadLiteral("false");
            case 'n':
                return ReadLiteral("null");
            default: {
                double number = 0;
                if (!ReadNumber(number)) return false;
                doc.values[index].type = JsonType::Number;
                doc.values[index].number = number;
                return true;
            }
        }
    }
};

}  // namespace

// Takes the text by value and moves it into the document, so spans and views point into out.text;
// a failed parse still leaves the partial document in `out`.
bool ParseJson(std::string text, size_t budget, JsonDocument& out, std::string& error) {
    out = JsonDocument();
    out.text = std::move(text);
    if (out.text.size() >= size_t(1) << 31) {
        error = "the file is too large";
        return false;
    }
    // A value is the first, or follows a comma or an opening bracket: with
    // room for that many made at once, the list never grows by copying.
    size_t room = 1;
    // For {"a":[1,2]} the count is 1 plus {, :, [ and , which gives 5 slots for 4 values; brackets
    // and commas inside strings only make it larger.
    for (const char c : out.text) room += c == ',' || c == '[' || c == '{' || c == ':';
    // The reservation is capped by what the budget allows, so a file of many commas cannot reserve
    // past it.
    out.values.reserve(std::min(room, budget / sizeof(JsonValue) + 1));
    JsonReader reader{CursorAt(out.text), out, budget};
    bool ok = reader.ReadValue(0);
    if (ok) {
        SkipSpace(reader.in);
        // Only space may follow the top value.
        if (!reader.in.AtEnd()) ok = reader.in.Fail("text after the document's end");
    }
    if (!ok) error = reader.in.error;
    return ok;
}

// The view points into the document's own strings, so it holds only while the document is alive
// and unchanged.
std::string_view JsonString(const JsonDocument& document, JsonSpan span) {
    const std::string& from = span.decoded ? document.decoded : document.text;
    return std::string_view(from.data() + span.offset, span.length);
}

// Returns jsonNone for jsonNone or a non-object; with a key given twice, the loop keeps the last
// member that matches.
uint32_t JsonMember(const JsonDocument& document, uint32_t object, std::string_view key) {
    if (object == jsonNone || document.values[object].type != JsonType::Object) return jsonNone;
    uint32_t found = jsonNone;
    for (uint32_t m = document.values[object].firstItem; m != jsonNone; m = document.values[m].nextSibling) {
        if (JsonString(document, document.values[m].key) == key) found = m;
    }
    return found;
}

void AppendJsonString(std::string& out, std::string_view text) {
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
