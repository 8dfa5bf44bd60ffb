// SPDX-License-Identifier: MIT
#include "map/map_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Bytes of a whole buffer in memory.
struct MemorySource {
    const char* p;
    const char* end;
    int Peek() { return p == end ? -1 : static_cast<unsigned char>(*p); }
    void Advance() { ++p; }
};

// Bytes of an open file, fetched a block at a time, so that a huge or
// endless file costs no more memory than the numbers that are needed.
struct FileSource {
    FILE* file;
    char buffer[1 << 16];
    size_t pos = 0;
    size_t len = 0;
    int readErrno = 0;  // non-zero once a read has failed
    bool ended = false;

    explicit FileSource(FILE* f) : file(f) {}
    int Peek() {
        if (pos == len) {
            if (ended) return -1;
            pos = 0;
            errno = 0;
            len = std::fread(buffer, 1, sizeof buffer, file);
            if (len == 0) {
                ended = true;
                if (std::ferror(file)) readErrno = errno ? errno : EIO;
                return -1;
            }
        }
        return static_cast<unsigned char>(buffer[pos]);
    }
    void Advance() { ++pos; }
};

enum class Read { Number, End, NotNumber };

bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips whitespace and reads one "[+-]digits" number. The value is kept
// modulo 2^32 (unsigned, so long digit strings wrap instead of overflowing);
// every reduction the format uses is to 16 bits or fewer. `nonZero` tells
// whether the number itself is not zero, whatever its length; `digits` counts
// its digits from the first non-zero one, so up to 9 the value is exact.
template <class Source>
Read ReadNumber(Source& in, long& line, uint32_t& value, bool& nonZero, int& digits) {
    int c = in.Peek();
    while (IsSpace(c)) {
        if (c == '\n') ++line;
        in.Advance();
        c = in.Peek();
    }
    if (c < 0) return Read::End;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        in.Advance();
        c = in.Peek();
    }
    if (c < '0' || c > '9') return Read::NotNumber;
    uint32_t v = 0;
    nonZero = false;
    digits = 0;
    do {
        v = v * 10u + uint32_t(c - '0');
        nonZero = nonZero || c != '0';
        if (nonZero && digits < 1000) ++digits;
        in.Advance();
        c = in.Peek();
    } while (c >= '0' && c <= '9');
    value = negative ? 0u - v : v;
    return Read::Number;
}

// The number a header field was written as, when it has at most 9 digits:
// ReadNumber keeps a negative one modulo 2^32, far above any such number.
int64_t WrittenNumber(uint32_t value) {
    return value > 999999999u ? -int64_t(0u - value) : int64_t(value);
}

// Reads the header "width height players" into `out`, its size checked; the
// numbers the editor reads as others go to `odd`, when given.
template <class Source>
bool ParseHeader(Source& in, long& line, SizedMap& out, OddValues* odd, std::string& error) {
    char message[160];
    uint32_t header[3];
    bool nonZero = false;
    int digits = 0;
    static const char* const headerNames[3] = {"width", "height", "number of players"};
    for (int i = 0; i < 3; ++i) {
        const Read r = ReadNumber(in, line, header[i], nonZero, digits);
        if (r != Read::Number) {
            std::snprintf(message, sizeof message,
                          r == Read::End ? "line %ld: the file ends before the %s" : "line %ld: the %s is not a number",
                          line, headerNames[i]);
            error = message;
            return false;
        }
        if (odd != nullptr) {
            const uint32_t used = i < 2 ? uint32_t(static_cast<uint16_t>(header[i])) : uint32_t(static_cast<uint8_t>(header[i]));
            const bool exact = digits <= 9;
            if (!exact || WrittenNumber(header[i]) != int64_t(used))
                odd->header.push_back(OddHeaderValue{headerNames[i], line, exact, exact ? WrittenNumber(header[i]) : 0, used});
        }
    }
    out.grid = GridSize{static_cast<uint16_t>(header[0]), static_cast<uint16_t>(header[1])};
    out.map.playerCount = static_cast<uint8_t>(static_cast<uint16_t>(header[2]));
    out.map.landingSiteCount = 0;
    if (!IsValidMapSize(out.grid.width, out.grid.height)) {
        std::snprintf(message, sizeof message,
                      "line %ld: map size %u x %u is not even, non-zero and at most 65535 cells",
                      line, unsigned(out.grid.width), unsigned(out.grid.height));
        error = message;
        return false;
    }
    return true;
}

template <class Source>
bool ParseMap(Source& in, SizedMap& out, OddValues* odd, std::string& error) {
    long line = 1;
    if (odd != nullptr) *odd = OddValues{};
    if (!ParseHeader(in, line, out, odd, error)) return false;
    Map& map = out.map;
    const size_t count = size_t(out.grid.width) * out.grid.height / 2;
    map.cells.clear();
    map.cells.reserve(count);
    static const char* const fieldNames[3] = {"height", "owner", "landing site"};
    for (size_t i = 0; i < count; ++i) {
        uint32_t field[3];
        bool nonZero = false;
        int digits = 0;
        for (int f = 0; f < 3; ++f) {
            const Read r = ReadNumber(in, line, field[f], nonZero, digits);
            if (r != Read::Number) {
                char message[160];
                std::snprintf(message, sizeof message,
                              r == Read::End
                                  ? "line %ld: the file ends before the %s of cell %zu of %zu"
                                  : "line %ld: the %s of cell %zu of %zu is not a number",
                              line, fieldNames[f], i, count);
                error = message;
                return false;
            }
        }
        // Any non-zero value loads as a landing site; anything but 1 is noted for check.
        const bool landing = nonZero;
        if (odd != nullptr && nonZero && !(digits == 1 && field[2] == 1)) {
            odd->landing.push_back(OddLandingValue{i, line, digits <= 9, static_cast<int32_t>(field[2])});
        }
        map.cells.emplace_back(static_cast<int16_t>(static_cast<uint16_t>(field[0])),
                               static_cast<int16_t>(static_cast<uint16_t>(field[1])), landing);
        if (landing) ++map.landingSiteCount;  // uint8: counts modulo 256
    }
    return true;
}

void AppendNumber(std::string& out, int value) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

}  // namespace

bool ParseMapText(const char* data, size_t size, SizedMap& out, std::string& error, OddValues* odd) {
    MemorySource in{data, data + size};
    return ParseMap(in, out, odd, error);
}

void FormatMapText(const Map& map, GridSize grid, std::string& out) {
    const size_t count = size_t(grid.width) * grid.height / 2;
    out.reserve(out.size() + 16 + count * 8);
    AppendNumber(out, grid.width);
    out += ' ';
    AppendNumber(out, grid.height);
    out += ' ';
    AppendNumber(out, map.playerCount);
    out += '\n';
    for (size_t i = 0; i < count && i < map.cells.size(); ++i) {
        const Cell& cell = map.cells[i];
        AppendNumber(out, cell.height);
        out += ' ';
        AppendNumber(out, cell.owner);
        out += cell.landingSite ? " 1\n" : " 0\n";
    }
}

bool ReadMapFile(const char* fileName, FileKinds kinds, SizedMap& out, std::string& error, OddValues* odd) {
    FILE* file = OpenForReading(fileName, kinds, error);
    if (file == nullptr) return false;
    std::string parseError;
    bool ok;
    int readErrno;
    {
        FileSource in(file);
        ok = ParseMap(in, out, odd, parseError);
        readErrno = in.readErrno;
    }
    std::fclose(file);  // only read from: nothing to lose here
    if (!ok) {
        error = readErrno != 0 ? Reason("Cannot read the file", readErrno) : parseError;
        return false;
    }
    return true;
}

bool LoadMap(Map& map, const char* fileName, std::string& error) {
    SizedMap loaded;
    if (!ReadMapFile(fileName, FileKinds::RegularOnly, loaded, error)) return false;
    NewMap(map, loaded.grid.width, loaded.grid.height, loaded.map.playerCount);  // the current grid size
    map = std::move(loaded.map);
    return true;
}

bool WriteMapFile(const Map& map, GridSize grid, const char* fileName, std::string& error) {
    if (fileName == nullptr || *fileName == '\0') {
        error = "No file name given";
        return false;
    }
    if (!HoldsAllCells(map, grid)) {
        error = "The map's size cannot be written";
        return false;
    }
    std::string text;
    FormatMapText(map, grid, text);
    return WriteFileSafely(fileName, text, error);
}

bool SaveMap(const Map& map, const char* fileName, std::string& error) {
    return WriteMapFile(map, CurrentGrid(), fileName, error);
}
