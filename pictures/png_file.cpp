// SPDX-License-Identifier: MIT
#include "pictures/png_file.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/safe_file.h"

struct PngFileState {
    SafeFile file;
    PngCompression compression = PngCompression::Fast;
    int channels = 3;
    size_t rowBytes = 0;
    int rowsLeft = 0;
    // Each row as the image data holds it: its filter type, then its bytes.
    std::vector<uint8_t> filtered;
    // Compressed bytes not yet written, an IDAT chunk's worth at most.
    std::vector<uint8_t> output;
    size_t outputUsed = 0;
    isal_zstream fast;
    std::vector<uint8_t> fastLevelBuffer;
    z_stream small{};
    bool smallOpen = false;
};

namespace {

constexpr size_t idatBytes = size_t(1) << 18;
// igzip's level 1 packs well over a gigabyte a second, faster than the rows
// are drawn. Of the deflaters that can be fed a band at a time (igzip's
// levels, zlib's), zlib's level 9 over unfiltered rows made the smallest
// files, or within half a percent of them, for every kind of picture written
// here: map views repeat their tiles within deflate's reach, and filters
// only blur those repeats.
constexpr int fastLevel = 1;
constexpr int smallLevel = 9;

enum FilterType : uint8_t { FilterNone = 0, FilterSub = 1 };

void Release(PngFileState* out) {
    if (out->smallOpen) deflateEnd(&out->small);
    delete out;  // an uncommitted file goes with it
}

void PutBigEndian(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

bool WriteBytes(PngFileState* out, const uint8_t* bytes, size_t count, std::string& error) {
    errno = 0;
    if (count == 0 || std::fwrite(bytes, 1, count, out->file.Stream()) == count) return true;
    error = Reason("Cannot write the file", errno ? errno : EIO);
    return false;
}

bool WriteChunk(PngFileState* out, const char* type, const uint8_t* data, size_t count, std::string& error) {
    uint8_t head[8];
    PutBigEndian(head, uint32_t(count));
    std::memcpy(head + 4, type, 4);
    uint32_t crc = crc32_gzip_refl(0, head + 4, 4);  // the CRC of zlib and PNG
    if (count != 0) crc = crc32_gzip_refl(crc, data, count);
    uint8_t tail[4];
    PutBigEndian(tail, crc);
    return WriteBytes(out, head, sizeof head, error) && WriteBytes(out, data, count, error) &&
           WriteBytes(out, tail, sizeof tail, error);
}

bool WriteOutputChunk(PngFileState* out, std::string& error) {
    if (out->outputUsed == 0) return true;
    const size_t count = out->outputUsed;
    out->outputUsed = 0;
    return WriteChunk(out, "IDAT", out->output.data(), count, error);
}

// Compresses `count` bytes on; with `last`, ends the stream.
bool CompressFast(PngFileState* out, const uint8_t* bytes, size_t count, bool last, std::string& error) {
    isal_zstream& stream = out->fast;
    stream.next_in = const_cast<uint8_t*>(bytes);
    stream.avail_in = uint32_t(count);
    stream.end_of_stream = last ? 1 : 0;
    bool full = false;
    do {
        stream.next_out = out->output.data() + out->outputUsed;
        stream.avail_out = uint32_t(out->output.size() - out->outputUsed);
        if (isal_deflate(&stream) != COMP_OK) {
            error = "Cannot compress the picture";
            return false;
        }
        out->outputUsed = out->output.size() - stream.avail_out;
        full = stream.avail_out == 0;
        if (full && !WriteOutputChunk(out, error)) return false;
    } while (stream.avail_in != 0 || full || (last && stream.internal_state.state != ZSTATE_END));
    return true;
}

bool CompressSmall(PngFileState* out, const uint8_t* bytes, size_t count, bool last, std::string& error) {
    z_stream& stream = out->small;
    stream.next_in = const_cast<uint8_t*>(bytes);
    stream.avail_in = uInt(count);
    int status = Z_OK;
    bool full = false;
    do {
        stream.next_out = out->output.data() + out->outputUsed;
        stream.avail_out = uInt(out->output.size() - out->outputUsed);
        status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR) {
            error = "Cannot compress the picture";
            return false;
        }
        out->outputUsed = out->output.size() - stream.avail_out;
        full = stream.avail_out == 0;
        if (full && !WriteOutputChunk(out, error)) return false;
    } while (stream.avail_in != 0 || full || (last && status != Z_STREAM_END));
    return true;
}

bool Compress(PngFileState* out, const uint8_t* bytes, size_t count, bool last, std::string& error) {
    return out->compression == PngCompression::Fast ? CompressFast(out, bytes, count, last, error)
                                                    : CompressSmall(out, bytes, count, last, error);
}

// Fast: each byte less the same channel of the pixel before (the Sub filter):
// plain ground and the tiles' flat runs become runs of zeros, which igzip's
// quick matching packs a sixth smaller than the bytes themselves.
void SubtractLeft(const uint8_t* row, size_t count, int step, uint8_t* to) {
    for (size_t i = 0; i < size_t(step) && i < count; ++i) to[i] = row[i];
    for (size_t i = size_t(step); i < count; ++i) to[i] = uint8_t(row[i] - row[i - size_t(step)]);
}

bool StartCompression(PngFileState* out, std::string& error) {
    out->output.resize(idatBytes);
    out->filtered.assign(out->rowBytes + 1, out->compression == PngCompression::Fast ? FilterSub : FilterNone);
    if (out->compression == PngCompression::Fast) {
        isal_deflate_init(&out->fast);
        out->fast.level = fastLevel;
        out->fastLevelBuffer.resize(ISAL_DEF_LVL1_DEFAULT);
        out->fast.level_buf = out->fastLevelBuffer.data();
        out->fast.level_buf_size = uint32_t(out->fastLevelBuffer.size());
        out->fast.gzip_flag = IGZIP_ZLIB;
        return true;
    }
    if (deflateInit2(&out->small, smallLevel, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        error = "Out of memory";
        return false;
    }
    out->smallOpen = true;
    return true;
}

}  // namespace

void AbandonPng::operator()(PngFileState* state) const { Release(state); }

PngFile CreatePng(const char* fileName, int width, int height, std::string& error, PngPixels pixels,
                  PngCompression compression) {
    if (width <= 0 || height <= 0) {
        error = "The picture would be empty";
        return {};
    }
    PngFile handle;
    handle.state.reset(new PngFileState);
    PngFileState* out = handle.state.get();
    out->compression = compression;
    out->channels = pixels == PngPixels::Grey ? 1 : 3;
    out->rowBytes = size_t(width) * size_t(out->channels);
    out->rowsLeft = height;
    out->file = BeginSafeFile(fileName, error);
    if (!out->file || !StartCompression(out, error)) return {};

    static const uint8_t signature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
    uint8_t header[13];
    PutBigEndian(header, uint32_t(width));
    PutBigEndian(header + 4, uint32_t(height));
    header[8] = 8;                                       // bits per sample
    header[9] = pixels == PngPixels::Grey ? 0 : 2;       // grey or RGB
    header[10] = header[11] = header[12] = 0;            // deflate, adaptive filters, no interlace
    if (!WriteBytes(out, signature, sizeof signature, error) || !WriteChunk(out, "IHDR", header, sizeof header, error))
        return {};
    return handle;
}

bool PngFile::WriteRows(const uint8_t* rows, int count, size_t stride, std::string& error) {
    PngFileState* out = state.get();
    if (out == nullptr) {
        error = "Cannot write the picture: nothing was started";
        return false;
    }
    if (count > out->rowsLeft) {
        error = "More rows than the picture holds";
        return false;
    }
    for (int row = 0; row < count; ++row) {
        const uint8_t* bytes = rows + size_t(row) * stride;
        if (out->compression == PngCompression::Fast)
            SubtractLeft(bytes, out->rowBytes, out->channels, out->filtered.data() + 1);
        else
            std::memcpy(out->filtered.data() + 1, bytes, out->rowBytes);
        if (!Compress(out, out->filtered.data(), out->filtered.size(), false, error)) return false;
    }
    out->rowsLeft -= count;
    return true;
}

bool PngFile::Commit(std::string& error) {
    if (!state) {
        error = "Cannot write the picture: nothing was started";
        return false;
    }
    // Whatever happens below, the handle is spent: its state goes with it.
    std::unique_ptr<PngFileState, AbandonPng> owned = std::move(state);
    PngFileState* out = owned.get();
    if (out->rowsLeft != 0) {
        error = "The picture is missing rows";
        return false;
    }
    if (!Compress(out, nullptr, 0, true, error) || !WriteOutputChunk(out, error) ||
        !WriteChunk(out, "IEND", nullptr, 0, error))
        return false;
    return out->file.Commit(error);
}
