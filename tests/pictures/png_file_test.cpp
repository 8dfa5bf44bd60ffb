// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pictures/png_file.h"
#include "tests/file_fixture.h"

namespace {

// Entries() lists hidden files too, so a temporary file left behind shows.
class PngFileTest : public FileTest {
public:
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Decodes a PNG as 8-bit RGB or grey with libpng's own reader.
std::vector<uint8_t> ReadPixels(const std::string& path, PngPixels kind, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    if ((image.format == PNG_FORMAT_GRAY) != (kind == PngPixels::Grey)) return {};
    image.format = kind == PngPixels::Grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = int(image.width);
    height = int(image.height);
    return pixels;
}

// Both kinds of pixels in both compressions read back as written, also
// rows whose bytes fall and wrap round (the fast writer stores each byte
// less the one a pixel before) and a picture whose packed bytes fill several
// image data chunks.
TEST_F(PngFileTest, RowsWrittenInBandsReadBackExactly) {
    struct Case {
        PngPixels pixels;
        PngCompression compression;
        int width, height;
    } cases[] = {
        {PngPixels::Rgb, PngCompression::Fast, 5, 7},  {PngPixels::Rgb, PngCompression::Small, 5, 7},
        {PngPixels::Grey, PngCompression::Fast, 5, 7}, {PngPixels::Grey, PngCompression::Small, 1, 7},
        {PngPixels::Rgb, PngCompression::Fast, 700, 500}, {PngPixels::Rgb, PngCompression::Small, 700, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                     (c.pixels == PngPixels::Grey ? " grey" : " RGB") +
                     (c.compression == PngCompression::Fast ? ", fast" : ", small"));
        const size_t bytes = size_t(c.width) * (c.pixels == PngPixels::Grey ? 1 : 3);
        // Band rows carry spare bytes past the picture's width, as strides may.
        const size_t stride = bytes + 4;
        std::vector<uint8_t> rows(stride * size_t(c.height), 0xEE);
        uint32_t noise = 12345;
        for (int y = 0; y < c.height; ++y) {
            for (size_t x = 0; x < bytes; ++x) {
                noise = noise * 1103515245u + 12345u;  // past what deflate can pack into one chunk
                rows[size_t(y) * stride + x] = c.width > 100 ? uint8_t(noise >> 24) : uint8_t(250 - y * 31 - x * 7);
            }
        }
        // It replaces an older picture, keeping that one's permissions.
        const std::string path = dir + "/out.png";
        std::ofstream(path) << "old bytes";
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        std::string error;
        PngFile png = CreatePng(path.c_str(), c.width, c.height, error, c.pixels, c.compression);
        ASSERT_TRUE(png) << error;
        const int first = c.height / 2;
        ASSERT_TRUE(png.WriteRows(rows.data(), first, stride, error)) << error;
        ASSERT_TRUE(png.WriteRows(rows.data() + size_t(first) * stride, c.height - first, stride, error)) << error;
        ASSERT_TRUE(png.Commit(error)) << error;
        EXPECT_FALSE(png) << "a committed picture is done with";

        int readWidth = 0, readHeight = 0;
        const std::vector<uint8_t> pixels = ReadPixels(path, c.pixels, readWidth, readHeight);
        ASSERT_EQ(readWidth, c.width);
        ASSERT_EQ(readHeight, c.height);
        for (int y = 0; y < c.height; ++y) {
            for (size_t x = 0; x < bytes; ++x)
                ASSERT_EQ(pixels[size_t(y) * bytes + x], rows[size_t(y) * stride + x]) << x << "," << y;
        }
        EXPECT_EQ(Entries(), std::vector<std::string>{"out.png"});
        struct stat status;
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
    }
}

// Whatever goes wrong, an existing file of that name keeps its bytes and no
// temporary file is left behind.
TEST_F(PngFileTest, AnUnfinishedPictureLeavesTheOldFileAlone) {
    const std::string path = dir + "/old.png";
    std::ofstream(path) << "old bytes";
    const std::vector<uint8_t> row(2 * 3, 0x80);
    std::string error;

    {
        // Dropped before its commit: abandoned.
        PngFile abandoned = CreatePng(path.c_str(), 2, 2, error);
        ASSERT_TRUE(abandoned) << error;
        ASSERT_TRUE(abandoned.WriteRows(row.data(), 1, row.size(), error));
        EXPECT_EQ(Entries().size(), 2u) << "the temporary file exists while writing";
    }

    PngFile shortPicture = CreatePng(path.c_str(), 2, 2, error);
    ASSERT_TRUE(shortPicture) << error;
    ASSERT_TRUE(shortPicture.WriteRows(row.data(), 1, row.size(), error));
    EXPECT_FALSE(shortPicture.WriteRows(row.data(), 2, row.size(), error)) << "more rows than the picture holds";
    EXPECT_FALSE(shortPicture.Commit(error));
    EXPECT_EQ(error, "The picture is missing rows");

    EXPECT_EQ(Contents(path), "old bytes");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.png"});
}

TEST_F(PngFileTest, FilesThatCannotBeMadeAreRefused) {
    std::string error;
    EXPECT_FALSE(CreatePng((dir + "/no/such/folder.png").c_str(), 2, 2, error));
    EXPECT_EQ(error, "Cannot create the file: No such file or directory");
    EXPECT_FALSE(CreatePng((dir + "/empty.png").c_str(), 0, 2, error));
    EXPECT_EQ(error, "The picture would be empty");

    ASSERT_EQ(mkdir((dir + "/taken.png").c_str(), 0755), 0);
    EXPECT_FALSE(CreatePng((dir + "/taken.png").c_str(), 1, 1, error));
    EXPECT_EQ(error, "Cannot replace the file: Is a directory");
    EXPECT_EQ(Entries(), std::vector<std::string>{"taken.png"});
}

}  // namespace
