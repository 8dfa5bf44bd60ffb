// SPDX-License-Identifier: MIT
#include "pictures/png_read.h"

#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "files/safe_file.h"

namespace {

// Rec. 709 weights of red and green in libpng's fixed point; blue gets the rest.
constexpr png_fixed_point redWeight = 21260;
constexpr png_fixed_point greenWeight = 71520;

constexpr size_t signatureSize = 8;

// The chunks of the file followed as libpng reads them, so that what a
// chunk claims is checked before libpng acts on it.
struct ChunkWatch {
    uint64_t position = signatureSize;    // of the next byte read
    uint64_t nextHeader = signatureSize;  // where the next chunk's length and type start
    uint64_t dataEnd = 0;                 // where the current chunk's data ends
    unsigned char header[8] = {};
    bool imageData = false;  // the current chunk is an IDAT
    bool sizeKnown = false;  // a regular file, of `fileSize` bytes
    uint64_t fileSize = 0;
    // The image data unpacked alongside libpng (and thrown away), so that
    // data unpacking past the picture's rows is refused, not inflated.
    z_stream inflater{};
    bool inflating = false;   // set up, and neither at its end nor broken
    uint64_t imageBytes = 0;  // what the rows hold, their filter bytes too
    uint64_t unpacked = 0;
};

struct PngReader {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool inputFault = false;  // `message` says what the file itself did wrong
    char message[256] = "";
    ChunkWatch watch;
};

uint32_t BigEndian32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The bytes of the filtered rows of a picture, as its image data unpacks:
// each row a filter byte and its pixels, each of the seven passes of an
// interlaced picture rows of its own.
uint64_t ImageDataBytes(uint64_t width, uint64_t height, uint64_t bitsPerPixel, bool interlaced) {
    const auto rows = [&](uint64_t w, uint64_t h) { return w == 0 ? 0 : h * (1 + (w * bitsPerPixel + 7) / 8); };
    if (!interlaced) return rows(width, height);
    static const uint64_t xStart[7] = {0, 4, 0, 2, 0, 1, 0}, xStep[7] = {8, 8, 4, 4, 2, 2, 1};
    static const uint64_t yStart[7] = {0, 0, 4, 0, 2, 0, 1}, yStep[7] = {8, 8, 8, 4, 4, 2, 2};
    uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        total += rows((width + xStep[pass] - 1 - xStart[pass]) / xStep[pass],
                      (height + yStep[pass] - 1 - yStart[pass]) / yStep[pass]);
    }
    return total;
}

// A chunk's length and type have been read: its data and check sum must
// fit in what is left of the file. False with the reason otherwise.
bool StartChunk(PngReader& reader) {
    ChunkWatch& w = reader.watch;
    const uint32_t length = BigEndian32(w.header);
    w.dataEnd = w.position + length;
    w.nextHeader = w.dataEnd + 4;
    w.imageData = std::memcmp(w.header + 4, "IDAT", 4) == 0;
    if (w.sizeKnown && w.nextHeader > w.fileSize) {
        // Refused before libpng reserves room for it or reads on through it.
        std::snprintf(reader.message, sizeof reader.message, "the picture is cut short");
        return false;
    }
    return true;
}

// Unpacks image data the way libpng will, counting the bytes; false with
// the reason once they pass what the picture's rows hold.
bool Unpack(PngReader& reader, const unsigned char* data, size_t length) {
    ChunkWatch& w = reader.watch;
    z_stream& z = w.inflater;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(length);
    while (w.inflating && z.avail_in > 0) {
        unsigned char scratch[4096];
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        const int result = inflate(&z, Z_NO_FLUSH);
        w.unpacked += sizeof scratch - z.avail_out;
        if (w.unpacked > w.imageBytes) {
            std::snprintf(reader.message, sizeof reader.message,
                          "broken PNG picture: its image data unpacks to more than the %" PRIu64
                          " bytes of its rows",
                          w.imageBytes);
            return false;
        }
        // At the end of the data, or damage that libpng names in its own words.
        if (result != Z_OK) w.inflating = false;
    }
    return true;
}

// Follows `length` bytes just read at the watch's position.
bool Watch(PngReader& reader, const unsigned char* data, size_t length) {
    ChunkWatch& w = reader.watch;
    const uint64_t start = w.position;
    const uint64_t end = start + length;
    while (w.position < end) {
        const unsigned char* here = data + (w.position - start);
        if (w.position >= w.nextHeader) {
            w.header[w.position - w.nextHeader] = *here;
            ++w.position;
            if (w.position == w.nextHeader + sizeof w.header && !StartChunk(reader)) return false;
            continue;
        }
        const uint64_t stop = std::min(end, w.nextHeader);
        if (w.imageData && w.position < w.dataEnd && !Unpack(reader, here, size_t(std::min(stop, w.dataEnd) - w.position)))
            return false;
        w.position = stop;
    }
    return true;
}

void OnError(png_structp png, png_const_charp text) {
    auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    if (!reader->inputFault) std::snprintf(reader->message, sizeof reader->message, "broken PNG picture: %s", text);
    png_longjmp(png, 1);
}

// libpng's warnings are about chunks it skips; the pixels are still right.
void OnWarning(png_structp, png_const_charp) {}

// Tells a file that ends too early from one that cannot be read at all,
// which libpng's own reader reports alike as "Read Error".
void ReadBytes(png_structp png, png_bytep data, size_t length) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fread(data, 1, length, reader->file) == length) return;
    reader->inputFault = true;
    {
        // Gone before png_error jumps out, which would skip its destructor.
        const std::string reason = std::ferror(reader->file) ? Reason("Cannot read the file", errno ? errno : EIO)
                                                             : std::string("the picture is cut short");
        std::snprintf(reader->message, sizeof reader->message, "%s", reason.c_str());
    }
    png_error(png, reader->message);
}

void ReadWatchedBytes(png_structp png, png_bytep data, size_t length) {
    ReadBytes(png, data, length);
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (Watch(*reader, data, length)) return;
    reader->inputFault = true;
    png_error(png, reader->message);
}

// The functions that call setjmp hold nothing but plain values, so a
// longjmp out of libpng skips no destructor.
bool ReadHeader(PngReader& reader, png_uint_32& width, png_uint_32& height) {
    if (setjmp(png_jmpbuf(reader.png))) return false;
    png_set_read_fn(reader.png, &reader, ReadWatchedBytes);
    png_set_sig_bytes(reader.png, int(signatureSize));
    // Only the pixels are wanted: every ancillary chunk but tRNS (text,
    // colour profiles, suggested palettes) is skipped unread, so none can
    // claim memory.
    png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(reader.png, reader.info);
    width = png_get_image_width(reader.png, reader.info);
    height = png_get_image_height(reader.png, reader.info);
    ChunkWatch& w = reader.watch;
    w.imageBytes = ImageDataBytes(width, height,
                                  uint64_t(png_get_bit_depth(reader.png, reader.info)) *
                                      png_get_channels(reader.png, reader.info),
                                  png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE);
    w.inflating = inflateInit(&w.inflater) == Z_OK;
    return true;
}

enum class PixelForm { Grey16, Rgb8 };

bool ReadPixels(PngReader& reader, png_bytepp rows, png_uint_32 width, PixelForm form) {
    if (setjmp(png_jmpbuf(reader.png))) return false;
    png_structp png = reader.png;
    const int depth = png_get_bit_depth(png, reader.info);
    const int colourType = png_get_color_type(png, reader.info);
    png_set_expand(png);  // palette to RGB, 1, 2 and 4 bits to 8, tRNS to alpha
    png_set_strip_alpha(png);
    if (form == PixelForm::Grey16) {
        // Gamma 1 for file and screen: no gamma step, whatever gAMA or sRGB says.
        png_set_gamma_fixed(png, PNG_FP_1, PNG_FP_1);
        if ((colourType & PNG_COLOR_MASK_COLOR) != 0)
            png_set_rgb_to_gray_fixed(png, PNG_ERROR_ACTION_NONE, redWeight, greenWeight);
        if (depth < 16) png_set_expand_16(png);
    } else {
        if (depth == 16) png_set_strip_16(png);
        if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, reader.info);
    const png_byte channels = form == PixelForm::Grey16 ? 1 : 3;
    const png_byte bits = form == PixelForm::Grey16 ? 16 : 8;
    if (png_get_channels(png, reader.info) != channels || png_get_bit_depth(png, reader.info) != bits ||
        png_get_rowbytes(png, reader.info) != size_t(width) * channels * bits / 8) {
        png_error(png, form == PixelForm::Grey16 ? "its pixels cannot be turned into grey"
                                                 : "its pixels cannot be turned into red, green and blue");
    }
    png_read_image(png, rows);
    png_read_end(png, nullptr);  // a file cut short after its pixels is broken all the same
    return true;
}

// Reads the whole picture in `form` into `bytes`, its size into width and height.
bool ReadPngPixels(const char* fileName, const PictureSizeCheck& acceptSize, PixelForm form, png_uint_32& width,
                   png_uint_32& height, std::vector<uint8_t>& bytes, std::string& error) {
    FILE* file = OpenForReading(fileName, FileKinds::Any, error);
    if (file == nullptr) return false;
    unsigned char signature[signatureSize];
    errno = 0;
    const size_t got = std::fread(signature, 1, signatureSize, file);
    if (got != signatureSize || png_sig_cmp(signature, 0, signatureSize) != 0) {
        error = std::ferror(file) ? Reason("Cannot read the file", errno ? errno : EIO) : "not a PNG picture";
        std::fclose(file);
        return false;
    }

    PngReader reader;
    reader.file = file;
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
        reader.watch.sizeKnown = true;
        reader.watch.fileSize = uint64_t(info.st_size);
    }
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
    if (reader.png != nullptr) reader.info = png_create_info_struct(reader.png);
    bool ok = reader.info != nullptr;
    if (!ok) error = "Out of memory";

    width = 0;
    height = 0;
    if (ok && !ReadHeader(reader, width, height)) {
        error = reader.message;
        ok = false;
    }
    if (ok && !acceptSize(width, height, error)) ok = false;
    std::vector<png_bytep> rows;
    if (ok) {
        const size_t rowBytes = size_t(width) * (form == PixelForm::Grey16 ? 2 : 3);
        bytes.resize(rowBytes * height);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = bytes.data() + size_t(y) * rowBytes;
        if (!ReadPixels(reader, rows.data(), width, form)) {
            error = reader.message;
            ok = false;
        }
    }
    png_destroy_read_struct(&reader.png, &reader.info, nullptr);
    inflateEnd(&reader.watch.inflater);  // harmless when it was never set up
    std::fclose(file);
    return ok;
}

}  // namespace

bool ReadGreyPng(const char* fileName, const PictureSizeCheck& acceptSize, GreyPicture& out, std::string& error) {
    png_uint_32 width, height;
    std::vector<uint8_t> bytes;
    if (!ReadPngPixels(fileName, acceptSize, PixelForm::Grey16, width, height, bytes, error)) return false;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * height);
    for (size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return true;
}

bool ReadRgbPng(const char* fileName, const PictureSizeCheck& acceptSize, RgbPicture& out, std::string& error) {
    png_uint_32 width, height;
    if (!ReadPngPixels(fileName, acceptSize, PixelForm::Rgb8, width, height, out.pixels, error)) return false;
    out.width = width;
    out.height = height;
    return true;
}
