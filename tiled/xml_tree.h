// SPDX-License-Identifier: MIT
// A small XML reader for the files Tiled writes (TMX maps, TSX tilesets):
// elements, attributes, character data, comments, CDATA and the five named
// entities and character references. No DOCTYPE, no namespaces, no
// encodings but UTF-8. And the escaping its writers need.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;  // the character data directly inside, pieces joined
    std::vector<XmlElement> children;
};

// Reads a whole document into `root` (its one top element). False with a
// one-line reason naming the line for anything malformed or nested deeper
// than a Tiled file ever is; never reads past `text`.
bool ParseXml(const std::string& text, XmlElement& root, std::string& error);

// The attribute's value, or null when the element has none of that name.
const std::string* XmlAttribute(const XmlElement& element, const char* name);

// Appends `text` with & < > " escaped, fit for character data and for
// attribute values in double quotes.
void AppendXmlEscaped(std::string& out, const std::string& text);
