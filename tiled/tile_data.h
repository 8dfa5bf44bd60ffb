// SPDX-License-Identifier: MIT
// A tile layer's numbers as Tiled stores them in either syntax: CSV text,
// or base64 of little-endian 32-bit numbers, plain or packed with zlib or
// gzip. Each decoder wants exactly the layer's `count` tiles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `compression` as the file names it: empty, "zlib" or "gzip"; anything
// else (zstd above all) is refused with a reason the user can act on. Text
// longer than `count` tiles can take is refused before it is decoded.
bool DecodeBase64Gids(std::string_view text, const std::string& compression, size_t count,
                      std::vector<uint32_t>& gids, std::string& error);
bool DecodeCsvGids(std::string_view text, size_t count, std::vector<uint32_t>& gids, std::string& error);

// For readers that take the numbers one by one: appends `gid`, false once
// the layer is full; and at the end, false unless it is exactly full.
bool AddGid(uint32_t gid, size_t count, std::vector<uint32_t>& gids, std::string& error);
bool CheckGidCount(size_t got, size_t count, std::string& error);
