// SPDX-License-Identifier: MIT
// A small XML reader for the files Tiled writes (TMX maps, TSX tilesets):
// elements, attributes, character data, comments, CDATA and the five named
// entities and character references. No DOCTYPE, no namespaces, no
// encodings but UTF-8. And the escaping its writers need.
//
// The tree is compact: names, values and text are spans of the file's own
// text, copied only when references or line breaks change them, and the
// elements and attributes lie in two flat lists, so that a file of many
// small elements costs a few times its size, never hundreds of bytes each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr uint32_t xmlNone = 0xFFFFFFFFu;

// A piece of text: of the file when `decoded` is false, else of the
// document's decoded text.
struct XmlSpan {
    uint32_t offset = 0;
    uint32_t length = 0;
    bool decoded = false;
};

struct XmlAttributeSpans {
    XmlSpan name, value;
};

struct XmlElement {
    XmlSpan name;
    XmlSpan text;  // the character data directly inside, pieces joined; white space between children dropped
    uint32_t firstAttribute = 0;
    uint32_t attributeCount = 0;
    uint32_t firstChild = xmlNone;
    uint32_t nextSibling = xmlNone;
    uint32_t end = 0;  // the file offset just past the element's end tag, for edits that keep every other byte
};

struct XmlDocument {
    std::string text;     // the file
    std::string decoded;  // values and text whose references were replaced
    std::vector<XmlElement> elements;  // the root first, then depth first
    std::vector<XmlAttributeSpans> attributes;
};

// Reads a whole document (taking `text` over). False with a one-line
// reason naming the line for anything malformed, nested deeper than a
// Tiled file ever is, or whose tree would take more than `budget` bytes.
bool ParseXml(std::string text, size_t budget, XmlDocument& out, std::string& error);

std::string_view XmlString(const XmlDocument& document, XmlSpan span);
std::string_view XmlName(const XmlDocument& document, uint32_t element);
// The attribute's value; false when the element has none of that name.
bool XmlAttribute(const XmlDocument& document, uint32_t element, std::string_view name, std::string_view& value);

// Appends `text` with & < > " escaped, fit for character data and for
// attribute values in double quotes.
void AppendXmlEscaped(std::string& out, std::string_view text);
