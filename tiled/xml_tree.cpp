// SPDX-License-Identifier: MIT
#include "tiled/xml_tree.h"

#include <algorithm>
#include <cstring>

#include "tiled/text_cursor.h"

namespace {

// Tiled nests a few levels (map, group layers, tileset, tile, properties);
// the bound keeps a hostile file from exhausting the stack.
constexpr int maxDepth = 64;

// The four characters XML counts as white space; the reader uses them to skip between tokens and
// to tell which attribute characters turn into spaces.
bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A name runs until a space or a character that starts or ends markup, so any other byte counts as
// part of a name, including the bytes of multibyte UTF-8 characters.
bool IsNameChar(char c) {
    return !IsXmlSpace(c) && c != '<' && c != '>' && c != '/' && c != '=' && c != '"' && c != '\'' &&
           c != '&' && c != '?' && c != '!';
}

// Each Read method advances `in` past what it consumed and returns what in.Fail gives once the
// reason is recorded; every caller stops at the first false. An element takes its index before its
// attributes and children are read, which keeps `elements` in depth-first order.
struct XmlReader {
    TextCursor in;
    XmlDocument& doc;
    size_t budget;

    // Offsets count from doc.text.data(), so `in` must run over doc.text itself; uint32_t holds
    // them because ParseXml refuses texts of 2^31 bytes or more.
    XmlSpan Raw(const char* start, const char* end) const {
        return XmlSpan{uint32_t(start - doc.text.data()), uint32_t(end - start), false};
    }

    // Counts what the tree's items take by their number and the decoded text's length, not by
    // vector capacity; the message shows the budget in whole megabytes, so a budget of 64 MB plus
    // a few bytes still reads 64.
    bool WithinBudget() {
        const size_t used = doc.elements.size() * sizeof(XmlElement) +
                            doc.attributes.size() * sizeof(XmlAttributeSpans) + doc.decoded.size();
        if (used <= budget) return true;
        return in.Fail("the file holds more elements, attributes and text than " + std::to_string(budget >> 20) +
                       " MB can keep, more than any map needs");
    }

    // Skips from the current position past `terminator`.
    bool SkipPast(const char* terminator, const char* what) {
        // On success the cursor lands just past the terminator, so after "<!-- x -->" it stands on
        // the byte after '>'; when there is no terminator the cursor is left at the file's end.
        const char* found = std::search(in.p, in.end, terminator, terminator + std::strlen(terminator));
        if (found == in.end) {
            in.Advance(size_t(in.end - in.p));
            return in.Fail(std::string("the file ends inside ") + what);
        }
        in.Advance(size_t(found - in.p) + std::strlen(terminator));
        return true;
    }

    // Reads an entity or character reference after its '&'.
    bool ReadReference(std::string& out) {
        // The name is read up to its ';' but no further than 12 characters, so a stray '&' fails
        // at once instead of scanning the rest of the file for a ';'.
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
        // Anything that is not one of the five named entities must be a character reference: '#'
        // and decimal digits, or "#x" and hex digits; "#x41" reads the digits "41" in base 16 and
        // gives 65.
        if (name.size() < 2 || name[0] != '#') return in.Fail("unknown entity &" + ShownText(name) + ";");
        const bool hex = name[1] == 'x';
        const size_t first = hex ? 2 : 1;
        if (first == name.size()) return in.Fail("an empty character reference");
        uint32_t code = 0;
        for (size_t i = first; i < name.size(); ++i) {
            const int digit = DigitValue(name[i], hex ? 16 : 10);
            if (digit < 0) return in.Fail("a malformed character reference &" + ShownText(name) + ";");
            code = code * (hex ? 16 : 10) + uint32_t(digit);
            // Checking after each digit keeps the value from overflowing: the largest value a step
            // can start from is 0x10FFFF, and 0x10FFFF * 16 + 15 = 17,825,807 still fits in
            // uint32_t.
            if (code > 0x10FFFF) return in.Fail("a character reference out of range");
        }
        // Zero and the surrogate range are refused here, so AppendUtf8 only ever receives Unicode
        // scalar values.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return in.Fail("a character reference out of range");
        AppendUtf8(out, code);
        return true;
    }

    // An empty name fails, so "<>" or "< a" is refused here.
    bool ReadName(XmlSpan& name) {
        const char* start = in.p;
        while (!in.AtEnd() && IsNameChar(*in.p)) in.Advance();
        if (in.p == start) return in.Fail("a name is missing");
        name = Raw(start, in.p);
        return true;
    }

    // A value kept as a span of the file unless a reference or a white
    // space character other than a space changes it.
    bool ReadAttributeValue(XmlSpan& value) {
        if (in.AtEnd() || (*in.p != '"' && *in.p != '\'')) return in.Fail("an attribute value without quotes");
        const char quote = *in.p;
        in.Advance();
        const char* start = in.p;
        bool plain = true;
        std::string changed;
        while (true) {
            if (in.AtEnd()) return in.Fail("the file ends inside an attribute value");
            const char c = *in.p;
            if (c == quote) break;
            if (c == '<') return in.Fail("a < inside an attribute value");
            // The first reference, tab or line break copies the value read so far into `changed`,
            // and every later character goes into that copy. For a="x&amp;y", "x" is copied, the
            // reference adds "&", and "y" follows, giving "x&y" in doc.decoded.
            if (c == '&' || c == '\t' || c == '\n' || c == '\r') {
                if (plain) changed.assign(start, in.p);
                plain = false;
            }
            if (c == '&') {
                in.Advance();
                if (!ReadReference(changed)) return false;
                continue;
            }
            // Line breaks and tabs written as such read as spaces; &#10; keeps its line break.
            if (!plain) changed += IsXmlSpace(c) ? ' ' : c;
            in.Advance();
        }
        value = plain ? Raw(start, in.p) : Decoded(changed);
        // Steps over the closing quote, which the loop stopped on.
        in.Advance();
        return true;
    }

    // The offset is taken before the append, and spans hold offsets rather than pointers, so
    // earlier spans stay valid when doc.decoded grows.
    XmlSpan Decoded(const std::string& text) {
        const XmlSpan span{uint32_t(doc.decoded.size()), uint32_t(text.size()), true};
        doc.decoded += text;
        return span;
    }

    // Joins a piece of character data to the element's text: the first
    // piece stays a span of the file, the rest are copied. Tiled keeps text
    // only in elements without children (tile data, a multi-line
    // property), so an element's text ends where its first child starts.
    void AddText(XmlElement& element, std::string_view piece, bool raw) {
        // Empty pieces are dropped, and so is any text once the element has a child.
        if (piece.empty() || element.firstChild != xmlNone) return;
        // A first raw piece costs nothing. A later piece, or a first decoded one, moves the text
        // so far to the end of doc.decoded and appends after it. The text stays one span because
        // nothing else is appended between two pieces of a childless element. For "a&amp;b", "a"
        // is a raw span; the reference copies "a" and adds "&" (length 2); "b" makes it 3.
        if (element.text.length == 0 && raw) {
            element.text = Raw(piece.data(), piece.data() + piece.size());
            return;
        }
        if (!element.text.decoded) {
            const std::string before(XmlString(doc, element.text));
            element.text = XmlSpan{uint32_t(doc.decoded.size()), uint32_t(before.size()), true};
            doc.decoded += before;
        }
        doc.decoded.append(piece.data(), piece.size());
        element.text.length += uint32_t(piece.size());
    }

    // Reads what lies between an element's start and end tags.
    bool ReadContent(uint32_t index, int depth) {
        // The previous child, so that the next one can be linked through its nextSibling; the
        // first child is linked through the parent's firstChild instead.
        uint32_t lastChild = xmlNone;
        while (true) {
            if (in.AtEnd())
                return in.Fail("the file ends inside <" + ShownText(XmlName(doc, index)) + ">");
            if (in.StartsWith("</")) {
                in.Advance(2);
                XmlSpan name;
                if (!ReadName(name)) return false;
                if (XmlString(doc, name) != XmlName(doc, index))
                    return in.Fail("</" + ShownText(XmlString(doc, name)) + "> closes <" +
                                   ShownText(XmlName(doc, index)) + ">");
                SkipSpace(in);
                if (in.AtEnd() || *in.p != '>') return in.Fail("an end tag without >");
                in.Advance();
                // Just past the '>', so the element spans from its '<' to here.
                doc.elements[index].end = uint32_t(in.p - doc.text.data());
                return true;
            }
            if (in.StartsWith("<!--")) {
                if (!SkipPast("-->", "a comment")) return false;
            } else if (in.StartsWith("<![CDATA[")) {
                in.Advance(9);
                const char* start = in.p;
                if (!SkipPast("]]>", "a CDATA section")) return false;
                // SkipPast left the cursor past "]]>", so three bytes are taken off: for
                // "<![CDATA[ab]]>" the piece is "ab", with length 2.
                AddText(doc.elements[index], std::string_view(start, size_t(in.p - 3 - start)), true);
            } else if (in.StartsWith("<?")) {
                if (!SkipPast("?>", "a processing instruction")) return false;
            } else if (*in.p == '<') {
                // ReadElement emplaces the child at the back, so its index is the list's size
                // before the call.
                const uint32_t child = uint32_t(doc.elements.size());
                // This reference is used only before ReadElement, which can grow `elements`.
                XmlElement& parent = doc.elements[index];
                if (lastChild == xmlNone) {
                    parent.firstChild = child;
                    // Character data seen before the first child, such as indentation, is dropped.
                    parent.text = XmlSpan{};
                } else {
                    doc.elements[lastChild].nextSibling = child;
                }
                lastChild = child;
                if (!ReadElement(depth + 1)) return false;
            } else if (*in.p == '&') {
                in.Advance();
                std::string character;
                if (!ReadReference(character)) return false;
                AddText(doc.elements[index], character, false);
            } else {
                const char* start = in.p;
                while (!in.AtEnd() && *in.p != '<' && *in.p != '&') in.Advance();
                AddText(doc.elements[index], std::string_view(start, size_t(in.p - start)), true);
            }
            if (!WithinBudget()) return false;
        }
    }

    // The root is read at depth 0, and the call fails above maxDepth, so 65 levels of elements are
    // accepted.
    bool ReadElement(int depth) {
        if (depth > maxDepth) return in.Fail("elements nested too deep");
        const uint32_t index = uint32_t(doc.elements.size());
        // Emplaced before anything else so that this element's index precedes the indices of its
        // children.
        doc.elements.emplace_back();
        if (!WithinBudget()) return false;
        in.Advance();  // '<'
        XmlSpan name;
        if (!ReadName(name)) return false;
        doc.elements[index].name = name;
        // An element's attributes lie next to each other because its children are read only after
        // its start tag ends.
        doc.elements[index].firstAttribute = uint32_t(doc.attributes.size());
        while (true) {
            // Recorded before the skip so that each attribute must follow white space: <a
            // b="1"c="2"> fails.
            const bool spaced = !in.AtEnd() && IsXmlSpace(*in.p);
            SkipSpace(in);
            if (in.AtEnd()) return in.Fail("the file ends inside <" + ShownText(XmlName(doc, index)) + ">");
            if (*in.p == '>' || in.StartsWith("/>")) {
                if (!CheckUniqueAttributes(index)) return false;
                // Here '/' can only begin "/>", which the check above matched.
                if (*in.p == '/') {
                    in.Advance(2);
                    doc.elements[index].end = uint32_t(in.p - doc.text.data());
                    return true;
                }
                in.Advance();
                return ReadContent(index, depth);
            }
            if (!spaced) return in.Fail("attributes of <" + ShownText(XmlName(doc, index)) + "> not apart");
            XmlAttributeSpans attribute;
            if (!ReadName(attribute.name)) return false;
            SkipSpace(in);
            if (in.AtEnd()) return in.Fail("the file ends inside <" + ShownText(XmlName(doc, index)) + ">");
            if (*in.p != '=')
                return in.Fail("attribute " + ShownText(XmlString(doc, attribute.name)) + " without a value");
            in.Advance();
            SkipSpace(in);
            if (!ReadAttributeValue(attribute.value)) return false;
            doc.attributes.push_back(attribute);
            ++doc.elements[index].attributeCount;
            if (!WithinBudget()) return false;
        }
    }

    // Sorted by name, a name given twice lies next to itself: linear after
    // the sort, where comparing each with all before it is quadratic.
    bool CheckUniqueAttributes(uint32_t index) {
        const XmlElement& element = doc.elements[index];
        if (element.attributeCount < 2) return true;
        std::vector<std::string_view> names;
        names.reserve(element.attributeCount);
        for (uint32_t a = 0; a < element.attributeCount; ++a)
            names.push_back(XmlString(doc, doc.attributes[element.firstAttribute + a].name));
        std::sort(names.begin(), names.end());
        const auto twice = std::adjacent_find(names.begin(), names.end());
        if (twice == names.end()) return true;
        return in.Fail("attribute " + ShownText(*twice) + " given twice");
    }

    // Comments, processing instructions and white space before or after the root.
    bool SkipMisc() {
        while (true) {
            SkipSpace(in);
            if (in.StartsWith("<!--")) {
                if (!SkipPast("-->", "a comment")) return false;
            } else if (in.StartsWith("<?")) {
                if (!SkipPast("?>", "a processing instruction")) return false;
            } else {
                return true;
            }
        }
    }
};

}  // namespace

// The output is reset first, so a failed parse leaves no part of an earlier tree behind.
bool ParseXml(std::string text, size_t budget, XmlDocument& out, std::string& error) {
    out = XmlDocument();
    out.text = std::move(text);
    if (out.text.size() >= size_t(1) << 31) {
        error = "the file is too large";
        return false;
    }
    // Each element starts with a '<' and each attribute has its '=': with
    // room for that many made at once, the lists never grow by copying.
    const size_t elementRoom = std::min<size_t>(std::count(out.text.begin(), out.text.end(), '<'),
                                                budget / sizeof(XmlElement) + 1);
    const size_t attributeRoom = std::min<size_t>(std::count(out.text.begin(), out.text.end(), '='),
                                                  budget / sizeof(XmlAttributeSpans) + 1);
    // Each cap is one past what the budget allows, because WithinBudget fails only once the total
    // passes the budget. The item that crosses it still fits in the reserved room without the list
    // being copied.
    out.elements.reserve(elementRoom);
    out.attributes.reserve(attributeRoom);
    // The cursor runs over out.text after the move, the same buffer that Raw measures offsets
    // from.
    XmlReader reader{CursorAt(out.text), out, budget};
    bool ok = reader.SkipMisc();
    TextCursor& in = reader.in;
    // A declaration such as a DOCTYPE before the root is refused rather than skipped.
    if (ok && in.StartsWith("<!")) ok = in.Fail("a DOCTYPE is not read");
    if (ok && (in.AtEnd() || *in.p != '<')) ok = in.Fail("not an XML document");
    // After the root, only comments, processing instructions and white space may follow.
    ok = ok && reader.ReadElement(0) && reader.SkipMisc();
    if (ok && !in.AtEnd()) ok = in.Fail("text after the document's end");
    if (!ok) error = in.error;
    return ok;
}

// The view points into the document's own strings, so it is only valid while those strings are
// neither changed nor destroyed.
std::string_view XmlString(const XmlDocument& document, XmlSpan span) {
    const std::string& from = span.decoded ? document.decoded : document.text;
    return std::string_view(from.data() + span.offset, span.length);
}

std::string_view XmlName(const XmlDocument& document, uint32_t element) {
    return XmlString(document, document.elements[element].name);
}

// A linear search through the element's attributes. Parsing has refused repeated names, so the
// first match is the only one.
bool XmlAttribute(const XmlDocument& document, uint32_t element, std::string_view name, std::string_view& value) {
    const XmlElement& e = document.elements[element];
    for (uint32_t a = 0; a < e.attributeCount; ++a) {
        const XmlAttributeSpans& attribute = document.attributes[e.firstAttribute + a];
        if (XmlString(document, attribute.name) == name) {
            value = XmlString(document, attribute.value);
            return true;
        }
    }
    return false;
}

void AppendXmlEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // A line break is written as a reference because ReadAttributeValue reads a literal
            // line break back as a space but keeps the break that &#10; names.
            case '\n': out += "&#10;"; break;
            default: out += c;
        }
    }
}
