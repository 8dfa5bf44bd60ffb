// SPDX-License-Identifier: MIT
#include "tiled/xml_tree.h"

#include <cstdint>
#include <cstring>

#include "tiled/text_cursor.h"

namespace {

// Tiled nests a few levels (map, group layers, tileset, tile, properties);
// the bound keeps a hostile file from exhausting the stack.
constexpr int maxDepth = 64;

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsNameChar(char c) {
    return !IsXmlSpace(c) && c != '<' && c != '>' && c != '/' && c != '=' && c != '"' && c != '\'' &&
           c != '&' && c != '?' && c != '!';
}

// Skips from the current position past `terminator`.
bool SkipPast(TextCursor& in, const char* terminator, const char* what) {
    while (!in.AtEnd()) {
        if (in.StartsWith(terminator)) {
            in.Advance(std::strlen(terminator));
            return true;
        }
        in.Advance();
    }
    return in.Fail(std::string("the file ends inside ") + what);
}

// Reads an entity or character reference after its '&'.
bool ReadReference(TextCursor& in, std::string& out) {
    const char* start = in.p;
    while (!in.AtEnd() && *in.p != ';' && in.p - start < 12) in.Advance();
    if (in.AtEnd() || *in.p != ';') return in.Fail("an & that starts no entity");
    const std::string name(start, in.p);
    in.Advance();
    static const char* const named[][2] = {{"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
    for (const auto& entry : named) {
        if (name == entry[0]) {
            out += entry[1];
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#') return in.Fail("unknown entity &" + name + ";");
    const bool hex = name[1] == 'x';
    const size_t first = hex ? 2 : 1;
    if (first == name.size()) return in.Fail("an empty character reference");
    uint32_t code = 0;
    for (size_t i = first; i < name.size(); ++i) {
        const int digit = DigitValue(name[i], hex ? 16 : 10);
        if (digit < 0) return in.Fail("a malformed character reference &" + name + ";");
        code = code * (hex ? 16 : 10) + uint32_t(digit);
        if (code > 0x10FFFF) return in.Fail("a character reference out of range");
    }
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return in.Fail("a character reference out of range");
    AppendUtf8(out, code);
    return true;
}

bool ReadName(TextCursor& in, std::string& name) {
    const char* start = in.p;
    while (!in.AtEnd() && IsNameChar(*in.p)) in.Advance();
    if (in.p == start) return in.Fail("a name is missing");
    name.assign(start, in.p);
    return true;
}

bool ReadAttributeValue(TextCursor& in, std::string& value) {
    if (in.AtEnd() || (*in.p != '"' && *in.p != '\'')) return in.Fail("an attribute value without quotes");
    const char quote = *in.p;
    in.Advance();
    value.clear();
    while (true) {
        if (in.AtEnd()) return in.Fail("the file ends inside an attribute value");
        const char c = *in.p;
        if (c == quote) break;
        if (c == '<') return in.Fail("a < inside an attribute value");
        if (c == '&') {
            in.Advance();
            if (!ReadReference(in, value)) return false;
            continue;
        }
        // Line breaks and tabs written as such read as spaces; &#10; keeps its line break.
        value += IsXmlSpace(c) ? ' ' : c;
        in.Advance();
    }
    in.Advance();
    return true;
}

bool ReadElement(TextCursor& in, XmlElement& element, int depth);

// Reads what lies between an element's start and end tags.
bool ReadContent(TextCursor& in, XmlElement& element, int depth) {
    while (true) {
        if (in.AtEnd()) return in.Fail("the file ends inside <" + element.name + ">");
        if (in.StartsWith("</")) {
            in.Advance(2);
            std::string name;
            if (!ReadName(in, name)) return false;
            if (name != element.name) return in.Fail("</" + name + "> closes <" + element.name + ">");
            SkipSpace(in);
            if (in.AtEnd() || *in.p != '>') return in.Fail("an end tag without >");
            in.Advance();
            return true;
        }
        if (in.StartsWith("<!--")) {
            if (!SkipPast(in, "-->", "a comment")) return false;
        } else if (in.StartsWith("<![CDATA[")) {
            in.Advance(9);
            const char* start = in.p;
            if (!SkipPast(in, "]]>", "a CDATA section")) return false;
            element.text.append(start, in.p - 3);
        } else if (in.StartsWith("<?")) {
            if (!SkipPast(in, "?>", "a processing instruction")) return false;
        } else if (*in.p == '<') {
            element.children.emplace_back();
            if (!ReadElement(in, element.children.back(), depth + 1)) return false;
        } else if (*in.p == '&') {
            in.Advance();
            if (!ReadReference(in, element.text)) return false;
        } else {
            const char* start = in.p;
            while (!in.AtEnd() && *in.p != '<' && *in.p != '&') in.Advance();
            element.text.append(start, in.p);
        }
    }
}

bool ReadElement(TextCursor& in, XmlElement& element, int depth) {
    if (depth > maxDepth) return in.Fail("elements nested too deep");
    in.Advance();  // '<'
    if (!ReadName(in, element.name)) return false;
    while (true) {
        const bool spaced = !in.AtEnd() && IsXmlSpace(*in.p);
        SkipSpace(in);
        if (in.AtEnd()) return in.Fail("the file ends inside <" + element.name + ">");
        if (*in.p == '>') {
            in.Advance();
            return ReadContent(in, element, depth);
        }
        if (in.StartsWith("/>")) {
            in.Advance(2);
            return true;
        }
        if (!spaced) return in.Fail("attributes of <" + element.name + "> not apart");
        std::string name, value;
        if (!ReadName(in, name)) return false;
        SkipSpace(in);
        if (in.AtEnd()) return in.Fail("the file ends inside <" + element.name + ">");
        if (*in.p != '=') return in.Fail("attribute " + name + " without a value");
        in.Advance();
        SkipSpace(in);
        if (!ReadAttributeValue(in, value)) return false;
        if (XmlAttribute(element, name.c_str()) != nullptr) return in.Fail("attribute " + name + " given twice");
        element.attributes.emplace_back(std::move(name), std::move(value));
    }
}

// Comments, processing instructions and white space before or after the root.
bool SkipMisc(TextCursor& in) {
    while (true) {
        SkipSpace(in);
        if (in.StartsWith("<!--")) {
            if (!SkipPast(in, "-->", "a comment")) return false;
        } else if (in.StartsWith("<?")) {
            if (!SkipPast(in, "?>", "a processing instruction")) return false;
        } else {
            return true;
        }
    }
}

}  // namespace

bool ParseXml(const std::string& text, XmlElement& root, std::string& error) {
    TextCursor in = CursorAt(text);
    root = XmlElement();
    bool ok = SkipMisc(in);
    if (ok && in.StartsWith("<!")) ok = in.Fail("a DOCTYPE is not read");
    if (ok && (in.AtEnd() || *in.p != '<')) ok = in.Fail("not an XML document");
    ok = ok && ReadElement(in, root, 0) && SkipMisc(in);
    if (ok && !in.AtEnd()) ok = in.Fail("text after the document's end");
    if (!ok) error = in.error;
    return ok;
}

const std::string* XmlAttribute(const XmlElement& element, const char* name) {
    for (const auto& attribute : element.attributes) {
        if (attribute.first == name) return &attribute.second;
    }
    return nullptr;
}

void AppendXmlEscaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\n': out += "&#10;"; break;
            default: out += c;
        }
    }
}
