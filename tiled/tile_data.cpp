// SPDX-License-Identifier: MIT
#include "tiled/tile_data.h"

#include <zlib.h>

#include <charconv>

#include "tiled/text_cursor.h"

namespace {

// Each digit adds 6 bits to `buffer`, and a byte is emitted whenever 8 or more bits are pending.
// Bits shifted above 32 fall away unread, and a final run shorter than 8 bits is dropped. White
// space is allowed anywhere.
bool DecodeBase64(std::string_view text, std::string& bytes, std::string& error) {
    bytes.clear();
    uint32_t buffer = 0;
    int bits = 0;
    bool padded = false;
    for (const char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else if (c == '=') {
            padded = true;
            continue;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        } else {
            error = "the tile data is not base64";
            return false;
        }
        // Once a '=' is seen, only more '=' or white space may follow.
        if (padded) {
            error = "the tile data is not base64";
            return false;
        }
        buffer = (buffer << 6) | uint32_t(value);
        bits += 6;
        // For example, "TW" is 19 then 22: the buffer is 19<<6|22 = 1238 with 12 bits, so 4 bits
        // stay pending and the byte 1238>>4 = 77 ('M') is emitted.
        if (bits >= 8) {
            bits -= 8;
            bytes += char((buffer >> bits) & 0xFF);
        }
    }
    return true;
}

// Inflates zlib or gzip data into exactly `size` bytes; more or fewer is an error.
bool Inflate(const std::string& packed, size_t size, std::string& bytes, std::string& error) {
    // The output is sized once to the layer's exact byte count, so inflate writes in place and can
    // never produce more.
    bytes.assign(size, '\0');
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {  // 32: zlib or gzip, told by the header
        error = "Out of memory";
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(&bytes[0]);
    stream.avail_out = uInt(size);
    // With Z_FINISH in one call, the result is either Z_STREAM_END or Z_BUF_ERROR when the room
    // runs out.
    int status = inflate(&stream, Z_FINISH);
    const bool full = stream.avail_out == 0;
    if (status == Z_BUF_ERROR && full) {
        // Room ran out exactly: fine only when the stream ends there too.
        unsigned char spare;
        // A one-byte probe: if inflate writes into it, the data is longer than the layer. Only a
        // stream that ends without writing it is an exact fit.
        stream.next_out = &spare;
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
        if (status != Z_STREAM_END || stream.avail_out == 0) status = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    // A stream that ends before filling the buffer is refused as well.
    if (status != Z_STREAM_END || !full) {
        error = "the compressed tile data is broken or does not fill the layer";
        return false;
    }
    return true;
}

// Each tile is 4 little-endian bytes. For example, 01 00 00 80 becomes 0x80000001.
bool GidsFromBytes(const std::string& bytes, size_t count, std::vector<uint32_t>& gids, std::string& error) {
    if (bytes.size() != count * 4) {
        // A stray byte or three past the last whole tile is counted as no tile.
        error = "the tile data holds " + std::to_string(bytes.size() / 4) + " tiles, not " + std::to_string(count);
        return false;
    }
    gids.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
        gids[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return true;
}

// The base64 digits of `text`, white space not counted.
size_t Base64Length(std::string_view text) {
    size_t length = 0;
    // Each comparison adds 0 or 1. '=' counts as a digit here.
    for (const char c : text) length += c != ' ' && c != '\n' && c != '\r' && c != '\t';
    return length;
}

}  // namespace

bool DecodeBase64Gids(std::string_view text, const std::string& compression, size_t count,
                      std::vector<uint32_t>& gids, std::string& error) {
    if (compression == "zstd") {
        error = "its tiles are compressed with zstd, which mapeditor-tool cannot read: in Tiled, choose Map > Map "
                "Properties > Tile Layer Format: CSV (or Base64 zlib) and save again";
        return false;
    }
    if (!compression.empty() && compression != "zlib" && compression != "gzip") {
        error = "its tiles are compressed with " + ShownText(compression) + ", which mapeditor-tool cannot read";
        return false;
    }
    // Deflate never makes data longer than a few bytes per 16 KB block and
    // a header; anything longer would decode into more than the layer.
    const size_t raw = count * 4;
    // For example, count 1000 gives raw 4000 and a compressed bound of 4000+4+64 = 4068 bytes.
    // That allows (4068+2)/3*4 = 5424 digits, against 5336 for plain data.
    const size_t most = compression.empty() ? raw : raw + raw / 1000 + 64;
    const size_t digits = Base64Length(text);
    if (digits > (most + 2) / 3 * 4) {
        // The plain-data estimate turns digits into bytes (×3/4), then bytes into tiles (/4).
        error = compression.empty() ? "the tile data holds about " + std::to_string(digits / 4 * 3 / 4) +
                                          " tiles, not " + std::to_string(count)
                                    : "the compressed tile data is longer than " + std::to_string(count) +
                                          " tiles can be";
        return false;
    }
    std::string bytes;
    if (!DecodeBase64(text, bytes, error)) return false;
    if (!compression.empty()) {
        std::string packed;
        // Swapping moves the decoded bytes into `packed` without a copy and leaves `bytes` free
        // for Inflate's output.
        packed.swap(bytes);
        if (!Inflate(packed, count * 4, bytes, error)) return false;
    }
    // After Inflate the size already matches; this check matters for plain base64.
    return GidsFromBytes(bytes, count, gids, error);
}

bool DecodeCsvGids(std::string_view text, size_t count, std::vector<uint32_t>& gids, std::string& error) {
    gids.clear();
    gids.reserve(count);
    const char* p = text.data();
    const char* end = p + text.size();
    auto skipSpace = [&] {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    };
    skipSpace();
    while (p < end) {
        uint32_t gid;
        // from_chars into uint32_t refuses a sign, hex and values above 4294967295. It does not
        // skip leading white space, which is why skipSpace runs first.
        const auto result = std::from_chars(p, end, gid);
        if (result.ec != std::errc()) {
            error = "the CSV tile data holds something other than tile numbers";
            return false;
        }
        // Adding each number before reading on stops at the first number past `count`.
        if (!AddGid(gid, count, gids, error)) return false;
        p = result.ptr;
        skipSpace();
        // A comma just before the end is taken, so "1,2," reads two numbers. ",," fails at the
        // next from_chars.
        if (p < end && *p == ',') ++p;
        else if (p < end) {
            error = "the CSV tile data holds something other than tile numbers";
            return false;
        }
        skipSpace();
    }
    return CheckGidCount(gids.size(), count, error);
}

bool AddGid(uint32_t gid, size_t count, std::vector<uint32_t>& gids, std::string& error) {
    // Checked before the push, so `gids` never holds more than `count`.
    if (gids.size() == count) {
        error = "the tile data holds more than " + std::to_string(count) + " tiles";
        return false;
    }
    gids.push_back(gid);
    return true;
}

bool CheckGidCount(size_t got, size_t count, std::string& error) {
    if (got == count) return true;
    error = "the tile data holds " + std::to_string(got) + " tiles, not " + std::to_string(count);
    return false;
}
