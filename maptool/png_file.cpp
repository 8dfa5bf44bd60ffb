#include "maptool/png_file.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

struct PngFile {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    std::string target;
    std::string temp;
    int rowsLeft = 0;
    char message[256] = "";
};

namespace {

// Map pictures repeat the same tiles over and over: deflate finds those
// repeats best on unfiltered rows, and a low level finds most of them. On a
// 256 x 510 map this writes in about half the time of libpng's defaults, and
// the file is smaller.
constexpr int compressionLevel = 3;

void OnPngError(png_structp png, png_const_charp text) {
    auto* out = static_cast<PngFile*>(png_get_error_ptr(png));
    std::snprintf(out->message, sizeof out->message, "%s", text);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

std::string Reason(const char* what, int errorNumber) {
    return std::string(what) + ": " + std::strerror(errorNumber);
}

// A fresh file beside the target that no one else is writing.
FILE* OpenTemporary(PngFile* out, int& openErrno) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        out->temp = out->target + ".tmp" + std::to_string(long(getpid())) + "-" + std::to_string(attempt);
        FILE* file = std::fopen(out->temp.c_str(), "wbx");
        openErrno = errno;
        if (file != nullptr || openErrno != EEXIST) return file;
    }
    return nullptr;
}

void Release(PngFile* out) {
    if (out->png != nullptr) png_destroy_write_struct(&out->png, &out->info);
    if (out->file != nullptr) std::fclose(out->file);
    if (!out->temp.empty()) std::remove(out->temp.c_str());
    delete out;
}

}  // namespace

PngFile* CreatePng(const char* fileName, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "The picture would be empty";
        return nullptr;
    }
    // Nothing can be put in place of a folder: say so before any drawing.
    struct stat existing;
    if (stat(fileName, &existing) == 0 && S_ISDIR(existing.st_mode)) {
        error = Reason("Cannot replace the file", EISDIR);
        return nullptr;
    }
    auto* out = new PngFile;
    out->target = fileName;
    out->rowsLeft = height;
    int openErrno = 0;
    out->file = OpenTemporary(out, openErrno);
    if (out->file == nullptr) {
        out->temp.clear();
        error = Reason("Cannot create the file", openErrno);
        Release(out);
        return nullptr;
    }
    // A replaced picture keeps its permissions.
    if (stat(fileName, &existing) == 0 && S_ISREG(existing.st_mode)) {
        (void)fchmod(fileno(out->file), existing.st_mode & 07777);
    }
    out->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, out, OnPngError, OnPngWarning);
    if (out->png != nullptr) out->info = png_create_info_struct(out->png);
    if (out->info == nullptr) {
        error = "Out of memory";
        Release(out);
        return nullptr;
    }
    if (setjmp(png_jmpbuf(out->png))) {
        error = std::string("Cannot write the picture: ") + out->message;
        Release(out);
        return nullptr;
    }
    png_init_io(out->png, out->file);
    // Wide maps make pictures over libpng's default limit of a million pixels.
    png_set_user_limits(out->png, 0x7fffffff, 0x7fffffff);
    png_set_compression_level(out->png, compressionLevel);
    png_set_filter(out->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(out->png, out->info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(out->png, out->info);
    return out;
}

bool WritePngRows(PngFile* out, const uint8_t* rows, int count, size_t stride, std::string& error) {
    if (count > out->rowsLeft) {
        error = "More rows than the picture holds";
        return false;
    }
    if (setjmp(png_jmpbuf(out->png))) {
        error = std::string("Cannot write the picture: ") + out->message;
        return false;
    }
    for (int row = 0; row < count; ++row) png_write_row(out->png, rows + size_t(row) * stride);
    out->rowsLeft -= count;
    return true;
}

bool FinishPng(PngFile* out, std::string& error) {
    if (out->rowsLeft != 0) {
        error = "The picture is missing rows";
        Release(out);
        return false;
    }
    if (setjmp(png_jmpbuf(out->png))) {
        error = std::string("Cannot write the picture: ") + out->message;
        Release(out);
        return false;
    }
    png_write_end(out->png, out->info);
    png_destroy_write_struct(&out->png, &out->info);
    int failure = 0;
    errno = 0;
    if (std::fflush(out->file) != 0 || std::ferror(out->file)) failure = errno ? errno : EIO;
    errno = 0;
    if (std::fclose(out->file) != 0 && failure == 0) failure = errno ? errno : EIO;
    out->file = nullptr;
    if (failure == 0 && std::rename(out->temp.c_str(), out->target.c_str()) != 0) {
        error = Reason("Cannot replace the file", errno);
        Release(out);
        return false;
    }
    if (failure != 0) {
        error = Reason("Cannot write the file", failure);
        Release(out);
        return false;
    }
    out->temp.clear();  // now the target: keep it
    Release(out);
    return true;
}

void AbandonPng(PngFile* out) { Release(out); }
