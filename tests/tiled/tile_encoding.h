// SPDX-License-Identifier: MIT
// Tile layer data as Tiled stores it when asked for base64, plain or packed:
// the tests' own encoders, for files the exports never write.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// Encodes with the standard alphabet. Each group of three bytes, first byte highest, makes 24 bits
// that are read as four 6-bit digits. A last group of two bytes ends in one '=' and a last group
// of one byte ends in two, so 4 bytes give 8 characters.
inline std::string Base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The uint8_t cast keeps bytes above 0x7F from sign-extending into the upper bits.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

// zlib (windowBits 15) or gzip (31).
inline std::string Deflate(const std::string& bytes, int windowBits) {
    z_stream stream{};
    // Uses level 6 with memLevel 8; windowBits 15 writes a zlib header and 31 a gzip one.
    deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The buffer holds deflateBound plus slack, so one Z_FINISH call can take all the input;
    // total_out then trims it to what was written.
    std::string out(deflateBound(&stream, uLong(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Writes four bytes per gid, lowest first: 0x00000105 gives 05 01 00 00, the little-endian layout
// of Tiled's base64 layer data.
inline std::string GidBytes(const std::vector<uint32_t>& gids) {
    std::string bytes;
    for (const uint32_t g : gids) {
        for (int b = 0; b < 4; ++b) bytes += char((g >> (8 * b)) & 0xFF);
    }
    return bytes;
}
