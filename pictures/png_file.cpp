// SPDX-License-Identifier: MIT
#include "pictures/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>

#include "map/safe_file.h"

struct PngFileState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    SafeFile file;
    int rowsLeft = 0;
    bool writeFailed = false;  // `message` is then the whole reason, in the safe writer's words
    char message[256] = "";
};

namespace {

// Map pictures repeat the same tiles over and over: deflate finds those
// repeats best on unfiltered rows, and a low level finds most of them. On a
// 256 x 510 map this writes in about half the time of libpng's defaults, and
// the file is smaller.
constexpr int compressionLevel = 3;

void OnPngError(png_structp png, png_const_charp text) {
    auto* out = static_cast<PngFileState*>(png_get_error_ptr(png));
    if (!out->writeFailed) std::snprintf(out->message, sizeof out->message, "%s", text);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng's own writer says only "Write Error"; this one says why (a full
// disk, a file size limit).
void WriteBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<PngFileState*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, length, out->file.Stream()) == length) return;
    {
        // Gone before png_error jumps out, which would skip its destructor.
        const std::string reason = Reason("Cannot write the file", errno ? errno : EIO);
        std::snprintf(out->message, sizeof out->message, "%s", reason.c_str());
    }
    out->writeFailed = true;
    png_error(png, out->message);
}

// Commit flushes, and says why when that fails.
void FlushNothing(png_structp) {}

std::string FailureOf(const PngFileState* out) {
    return out->writeFailed ? std::string(out->message) : std::string("Cannot write the picture: ") + out->message;
}

void Release(PngFileState* out) {
    if (out->png != nullptr) png_destroy_write_struct(&out->png, &out->info);
    delete out;  // an uncommitted file goes with it
}

}  // namespace

void AbandonPng::operator()(PngFileState* state) const { Release(state); }

PngFile CreatePng(const char* fileName, int width, int height, std::string& error, PngPixels pixels) {
    if (width <= 0 || height <= 0) {
        error = "The picture would be empty";
        return {};
    }
    PngFile handle;
    handle.state.reset(new PngFileState);
    PngFileState* out = handle.state.get();
    out->rowsLeft = height;
    out->file = BeginSafeFile(fileName, error);
    if (!out->file) return {};
    out->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, out, OnPngError, OnPngWarning);
    if (out->png != nullptr) out->info = png_create_info_struct(out->png);
    if (out->info == nullptr) {
        error = "Out of memory";
        return {};
    }
    if (setjmp(png_jmpbuf(out->png))) {
        error = FailureOf(out);
        return {};
    }
    png_set_write_fn(out->png, out, WriteBytes, FlushNothing);
    // Wide maps make pictures over libpng's default limit of a million pixels.
    png_set_user_limits(out->png, 0x7fffffff, 0x7fffffff);
    png_set_compression_level(out->png, compressionLevel);
    png_set_filter(out->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(out->png, out->info, png_uint_32(width), png_uint_32(height), 8,
                 pixels == PngPixels::Grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(out->png, out->info);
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
    if (setjmp(png_jmpbuf(out->png))) {
        error = FailureOf(out);
        return false;
    }
    for (int row = 0; row < count; ++row) png_write_row(out->png, rows + size_t(row) * stride);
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
    if (setjmp(png_jmpbuf(out->png))) {
        error = FailureOf(out);
        return false;
    }
    png_write_end(out->png, out->info);
    png_destroy_write_struct(&out->png, &out->info);
    return out->file.Commit(error);
}
