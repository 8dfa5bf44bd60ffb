// Writes an 8-bit RGB or greyscale picture as a PNG file a band of rows at a
// time, so that a picture never has to be held whole. The rows go to a
// temporary file beside the target, which replaces the target only once the
// picture is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct PngFile;

enum class PngPixels {
    Rgb,   // 3 bytes a pixel: red, green, blue
    Grey,  // 1 byte a pixel
};

// Starts a width x height picture; null with a reason when the file cannot
// be made.
PngFile* CreatePng(const char* fileName, int width, int height, std::string& error,
                   PngPixels pixels = PngPixels::Rgb);
// Adds `count` rows of the picture's bytes per pixel, `stride` bytes apart.
bool WritePngRows(PngFile* png, const uint8_t* rows, int count, size_t stride, std::string& error);
// Ends the file and puts it in place of the target. On failure the target
// is untouched. Frees `png` either way.
bool FinishPng(PngFile* png, std::string& error);
// Drops an unfinished picture; the target is untouched. Frees `png`.
void AbandonPng(PngFile* png);
