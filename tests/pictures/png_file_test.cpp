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

// Decodes a PNG as 8-bit RGB with libpng's own reader.
std::vector<uint8_t> ReadRgb(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = int(image.width);
    height = int(image.height);
    return pixels;
}

TEST_F(PngFileTest, RowsWrittenInBandsReadBackExactly) {
    const int width = 5, height = 7;
    // Band rows carry spare bytes past the picture's width, as strides may.
    const size_t stride = width * 3 + 4;
    std::vector<uint8_t> rows(stride * height, 0xEE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 3; ++x) rows[size_t(y) * stride + size_t(x)] = uint8_t(y * 31 + x * 7);
    }
    // It replaces an older picture, keeping that one's permissions.
    const std::string path = dir + "/out.png";
    std::ofstream(path) << "old bytes";
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::string error;
    PngFile png = CreatePng(path.c_str(), width, height, error);
    ASSERT_TRUE(png) << error;
    ASSERT_TRUE(png.WriteRows(rows.data(), 3, stride, error)) << error;
    ASSERT_TRUE(png.WriteRows(rows.data() + 3 * stride, 4, stride, error)) << error;
    ASSERT_TRUE(png.Commit(error)) << error;
    EXPECT_FALSE(png) << "a committed picture is done with";

    int readWidth = 0, readHeight = 0;
    const std::vector<uint8_t> pixels = ReadRgb(path, readWidth, readHeight);
    ASSERT_EQ(readWidth, width);
    ASSERT_EQ(readHeight, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 3; ++x)
            ASSERT_EQ(pixels[size_t(y * width * 3 + x)], rows[size_t(y) * stride + size_t(x)]) << x << "," << y;
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.png"});
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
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
