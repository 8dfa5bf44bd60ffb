// SPDX-License-Identifier: MIT
// Characters named by number in XML and JSON text, written out as UTF-8.
#pragma once

#include <cstdint>
#include <string>

// Appends the UTF-8 bytes of the code point `code` (at most 0x10FFFF).
void AppendUtf8(std::string& out, uint32_t code);
