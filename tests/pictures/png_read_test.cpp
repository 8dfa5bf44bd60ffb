// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "pictures/png_read.h"
#include "tests/file_fixture.h"
#include "tests/pictures/png_fixture.h"

namespace {

// Every test here reads and writes its pictures through the FileTest fixture's Path, Write and
// Read helpers.
class PngReadTest : public FileTest {};

// A size check that accepts any width and height, so whether a read succeeds rests on the file's
// bytes alone.
const PictureSizeCheck anySize = [](uint32_t, uint32_t, std::string&) { return true; };

// Weights a colour's channels into one grey; they sum to 1, so white (255, 255, 255) gives 255 and
// the result stays in the channels' own range.
double Luminance(double red, double green, double blue) { return 0.2126 * red + 0.7152 * green + 0.0722 * blue; }

// A picture of `picture.colourType` and depth whose channels run through
// their whole range (with pure red, green and blue among the colours), and
// the grey each pixel should read as, 0 .. 65535.
std::vector<double> FillPicture(TestPng& picture) {
    const int channels = ChannelsOf(picture.colourType);
    // The largest sample at the picture's depth: 1 at 1 bit, 255 at 8 bits, 65535 at 16 bits.
    const uint32_t top = (1u << picture.depth) - 1;
    std::vector<double> expected;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int n = y * picture.width + x;
            if (picture.colourType == PNG_COLOR_TYPE_PALETTE) {
                // Palette pixels cycle through the entries by pixel number, so with four entries
                // pixel 5 takes index 1.
                const uint32_t index = uint32_t(n) % uint32_t(picture.palette.size());
                picture.samples.push_back(index);
                const png_color& c = picture.palette[index];
                // Palette colours are 8-bit, and 255 * 257 = 65535, which puts the expected grey
                // on the 16-bit scale.
                expected.push_back(Luminance(c.red, c.green, c.blue) * 257);
                continue;
            }
            // Values spread over the range: n * a large odd step, modulo the top.
            uint32_t value[3];
            // The 64-bit product cannot overflow, and k * 977 offsets the channels from each
            // other: at 8 bits pixel 1 gets 40503 % 256 = 55 for red and 41480 % 256 = 8 for
            // green.
            for (int k = 0; k < 3; ++k) value[k] = uint32_t((uint64_t(n) * 40503u + uint64_t(k) * 977u) % (top + 1));
            // In colour pictures pixels 0, 1 and 2 become pure red, green and blue, with the
            // channel numbered like the pixel set to the top.
            if (channels >= 3 && n < 3) {
                for (int k = 0; k < 3; ++k) value[k] = k == n ? top : 0;
            }
            const bool colour = channels >= 3;
            for (int k = 0; k < (colour ? 3 : 1); ++k) picture.samples.push_back(value[k]);
            // The alpha sample goes into the file but plays no part in the expected grey.
            if (channels == 2 || channels == 4) picture.samples.push_back(uint32_t(n * 5) % (top + 1));  // alpha
            const double grey = colour ? Luminance(value[0], value[1], value[2]) : value[0];
            // Scales to 0 .. 65535: at 2 bits a sample of 2 expects 2 * 65535 / 3 = 43690.
            expected.push_back(grey * 65535.0 / top);
        }
    }
    return expected;
}

TEST_F(PngReadTest, EveryKindOfPictureReadsAsGrey) {
    const std::vector<png_color> palette = {
        {0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {40, 90, 200}, {128, 128, 128}};
    struct Case {
        const char* name;
        int colourType;
        int depth;
        bool interlaced;
        double tolerance;  // in 16-bit steps: luminance is rounded to the source's depth
        bool transparency;
        double fileGamma;
    };
    const Case cases[] = {
        {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, 0, false, 0},
        {"grey 2 bits", PNG_COLOR_TYPE_GRAY, 2, false, 0, false, 0},
        {"grey 4 bits", PNG_COLOR_TYPE_GRAY, 4, false, 0, false, 0},
        {"grey 8 bits", PNG_COLOR_TYPE_GRAY, 8, false, 0, false, 0},
        {"grey 16 bits", PNG_COLOR_TYPE_GRAY, 16, false, 0, false, 0},
        {"grey 8 bits, a transparent grey", PNG_COLOR_TYPE_GRAY, 8, false, 0, true, 0},
        {"grey 8 bits, gamma 1/2.2 stated", PNG_COLOR_TYPE_GRAY, 8, false, 0, false, 1 / 2.2},
        {"grey 8 bits interlaced", PNG_COLOR_TYPE_GRAY, 8, true, 0, false, 0},
        {"grey and alpha 8 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 0, false, 0},
        {"grey and alpha 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 0, false, 0},
        {"palette 2 bits", PNG_COLOR_TYPE_PALETTE, 2, false, 257, false, 0},
        {"palette 4 bits with transparency", PNG_COLOR_TYPE_PALETTE, 4, false, 257, true, 0},
        {"palette 8 bits interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, 257, false, 0},
        {"RGB 8 bits", PNG_COLOR_TYPE_RGB, 8, false, 257, false, 0},
        {"RGB 8 bits, a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, 257, true, 0},
        {"RGB 8 bits, gamma 1/2.2 stated", PNG_COLOR_TYPE_RGB, 8, false, 257, false, 1 / 2.2},
        {"RGB 16 bits", PNG_COLOR_TYPE_RGB, 16, false, 16, false, 0},
        {"RGB 16 bits interlaced", PNG_COLOR_TYPE_RGB, 16, true, 16, false, 0},
        {"RGBA 8 bits", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 257, false, 0},
        {"RGBA 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 16, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPng picture;
        picture.width = 13;  // rows that end part way through a byte
        picture.height = 9;
        picture.colourType = c.colourType;
        picture.depth = c.depth;
        picture.interlaced = c.interlaced;
        picture.fileGamma = c.fileGamma;
        // Palette pictures carry their transparency as per-entry alpha rather than as a
        // transparent colour key.
        picture.greyTransparent = c.transparency && c.colourType != PNG_COLOR_TYPE_PALETTE;
        if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
            // A palette may hold no more than 2^depth entries, so 2 bits keeps the first 4 of the
            // 7 colours and 4 bits keeps all 7.
            picture.palette.assign(palette.begin(), palette.begin() + std::min<size_t>(palette.size(), 1u << c.depth));
            // Entry 0 becomes fully transparent and entry 1 half transparent; the expected grey
            // still comes from their colours alone.
            if (c.transparency) picture.paletteAlpha = {0, 128};
        }
        const std::vector<double> expected = FillPicture(picture);
        const std::string path = Path("picture.png");
        ASSERT_TRUE(WriteTestPng(path.c_str(), picture));

        GreyPicture grey;
        std::string error;
        ASSERT_TRUE(ReadGreyPng(path.c_str(), anySize, grey, error)) << error;
        ASSERT_EQ(grey.width, 13u);
        ASSERT_EQ(grey.height, 9u);
        ASSERT_EQ(grey.pixels.size(), expected.size());
        // The extra 0.5 allows for the expected value being a real number while the read pixel is
        // a whole 16-bit value.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_LE(std::fabs(grey.pixels[i] - expected[i]), c.tolerance + 0.5) << "pixel " << i;
    }
}

// CRC-32 as PNG chunks use it, bit by bit with the reflected polynomial; 0u - (crc & 1u) is all
// ones when the low bit is set, so the polynomial is applied only then.
uint32_t Crc(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BigEndian(uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// A PNG chunk: a big-endian data length, the four-letter type, the data, and a CRC over the type
// and data but not the length.
std::string Chunk(const std::string& kind, const std::string& data) {
    return BigEndian(uint32_t(data.size())) + kind + data + BigEndian(Crc(kind + data));
}

const std::string signature = "\x89PNG\r\n\x1a\n";

TEST_F(PngReadTest, TheSizeIsAskedBeforeAnyPixelIsDecoded) {
    // A header that claims a million by a million grey pixels, and no pixels.
    const std::string header = BigEndian(1000000) + BigEndian(1000000) + std::string("\x08\0\0\0\0", 5);
    // The image data chunk is empty, so a reader that tried to decode pixels before asking about
    // the size would end with some other error than the one checked below.
    Write(Path("huge.png"), signature + Chunk("IHDR", header) + Chunk("IDAT", ""));
    uint32_t askedWidth = 0, askedHeight = 0;
    // Records the size it is asked about and refuses it; its reason is expected to come back
    // unchanged as the read's error.
    const PictureSizeCheck refuse = [&](uint32_t width, uint32_t height, std::string& why) {
        askedWidth = width;
        askedHeight = height;
        why = "too big";
        return false;
    };
    GreyPicture grey;
    std::string error;
    EXPECT_FALSE(ReadGreyPng(Path("huge.png").c_str(), refuse, grey, error));
    EXPECT_EQ(error, "too big");
    EXPECT_EQ(askedWidth, 1000000u);
    EXPECT_EQ(askedHeight, 1000000u);
}

std::string Packed(const std::string& raw) {
    // compressBound gives room for the worst case; compress2 then sets size to the bytes actually
    // written, at zlib's highest level 9.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()),
              9);
    out.resize(size);
    return out;
}

// What a file claims costs nothing the file does not back: a chunk longer
// than the rest of the file, and image data that unpacks past the picture's
// rows, are refused before libpng reserves room or inflates; chunks the
// pixels do not need are passed over whatever their size.
TEST_F(PngReadTest, ClaimsTheFileDoesNotBackAreRefusedUnread) {
    // A 2 by 1 grey picture at 8 bits.
    const std::string header = signature + Chunk("IHDR", BigEndian(2) + BigEndian(1) + std::string("\x08\0\0\0\0", 5));
    // Filter byte 0 leaves the row unfiltered.
    const std::string row("\0\x10\x20", 3);  // the filter byte and two grey pixels
    const std::string end = Chunk("IEND", "");
    // The 2 GB text chunk's length field claims far more than the file holds: the file is 8
    // signature bytes, 25 of IHDR and 11 of the text chunk, 44 bytes in all.
    const struct {
        const char* what;
        std::string bytes;
        const char* error;  // null: it reads
    } cases[] = {
        {"a text chunk of 2 GB in 44 bytes", header + BigEndian(0x7fffffff) + "tEXt" + std::string("a\0b", 3),
         "the picture is cut short"},
        {"image data of a megabyte past the row", header + Chunk("IDAT", Packed(row + std::string(1 << 20, '\0'))) + end,
         "broken PNG picture: its image data unpacks to more than the 3 bytes of its rows"},
        {"a byte past the row", header + Chunk("IDAT", Packed(row + '\0')) + end,
         "broken PNG picture: its image data unpacks to more than the 3 bytes of its rows"},
        {"honest text and palette chunks of 100 KB",
         header + Chunk("tEXt", std::string("Comment\0", 8) + std::string(100000, 'x')) +
             Chunk("sPLT", std::string("p\0\x08", 3) + std::string(100000, '\x01')) + Chunk("IDAT", Packed(row)) + end,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(Path("claims.png"), c.bytes);
        GreyPicture grey;
        std::string error;
        const bool read = ReadGreyPng(Path("claims.png").c_str(), anySize, grey, error);
        if (c.error == nullptr) {
            ASSERT_TRUE(read) << error;
            // The 8-bit samples 0x10 and 0x20 read back on the 16-bit scale, multiplied by 257.
            EXPECT_EQ(grey.pixels, (std::vector<uint16_t>{0x1010, 0x2020}));
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST_F(PngReadTest, FilesThatAreNoPicturesAreRefusedInOneLine) {
    // A plain-text file that only carries a .png name.
    Write(Path("map.png"), "4 2 1\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n");
    Write(Path("empty.png"), "");
    // Only the first five of the signature's eight bytes.
    Write(Path("signature.png"), signature.substr(0, 5));
    ASSERT_EQ(mkdir(Path("folder.png").c_str(), 0755), 0);
    const struct {
        std::string name;
        std::string error;
    } cases[] = {
        {"missing.png", "Cannot open the file: No such file or directory"},
        {"folder.png", "Cannot read the file: Is a directory"},
        {"map.png", "not a PNG picture"},
        {"empty.png", "not a PNG picture"},
        {"signature.png", "not a PNG picture"},
    };
    for (const auto& c : cases) {
        GreyPicture grey;
        std::string error;
        EXPECT_FALSE(ReadGreyPng(Path(c.name).c_str(), anySize, grey, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST_F(PngReadTest, CutOrDamagedPicturesAreRefusedWithoutHarm) {
    TestPng picture;
    picture.width = 6;
    picture.height = 4;
    picture.colourType = PNG_COLOR_TYPE_RGB;
    FillPicture(picture);
    ASSERT_TRUE(WriteTestPng(Path("good.png").c_str(), picture));
    const std::string good = Read(Path("good.png"));
    GreyPicture grey;
    std::string error;
    ASSERT_TRUE(ReadGreyPng(Path("good.png").c_str(), anySize, grey, error)) << error;

    // Cut anywhere, even just before the last byte of the end chunk.
    for (size_t length = 0; length < good.size(); ++length) {
        Write(Path("cut.png"), good.substr(0, length));
        EXPECT_FALSE(ReadGreyPng(Path("cut.png").c_str(), anySize, grey, error)) << length;
        // Cuts shorter than the 8-byte signature fail as not a PNG; every longer cut counts as a
        // picture cut short.
        EXPECT_EQ(error, length < signature.size() ? "not a PNG picture" : "the picture is cut short") << length;
    }

    std::string badHeader = good;
    // After the 8-byte signature come IHDR's 4-byte length and 4-byte type, so offset 16 is the
    // first data byte; the stored CRC no longer matches after the flip.
    badHeader[signature.size() + 8] ^= 0x01;  // the width's top byte, under the header's check sum
    Write(Path("crc.png"), badHeader);
    EXPECT_FALSE(ReadGreyPng(Path("crc.png").c_str(), anySize, grey, error));
    EXPECT_EQ(error, "broken PNG picture: IHDR: CRC error");

    // Random damage to the chunks' contents under correct check sums, so
    // that it reaches the header's checks and the decompression: either a
    // picture or one line of why, never a crash (the sanitizer build
    // watches the memory).
    std::vector<std::pair<std::string, std::string>> chunks;
    // Splits the file into chunks, each with 12 bytes of length, type and CRC around its data,
    // stopping when fewer than 12 bytes remain.
    for (size_t at = signature.size(); at + 12 <= good.size();) {
        const size_t length = size_t(uint8_t(good[at])) << 24 | size_t(uint8_t(good[at + 1])) << 16 |
                              size_t(uint8_t(good[at + 2])) << 8 | size_t(uint8_t(good[at + 3]));
        // Only the type and data are kept, because Chunk recomputes the CRC once the data is
        // damaged.
        chunks.emplace_back(good.substr(at + 4, 4), good.substr(at + 8, length));
        at += 12 + length;
    }
    // At least IHDR, image data and IEND.
    ASSERT_GE(chunks.size(), 3u);
    // Caps the picture at 65535 pixels, which lets the undamaged 6 by 4 picture through but
    // refuses a damaged header that claims a huge size.
    const PictureSizeCheck mapSized = [](uint32_t width, uint32_t height, std::string& why) {
        why = "too big";
        return uint64_t(width) * height <= 65535;
    };
    // A fixed seed repeats the same damage on every run.
    std::mt19937 random(16);
    int refused = 0;
    for (int round = 0; round < 600; ++round) {
        auto damaged = chunks;
        // Excluding IEND also keeps the modulo below from dividing by an empty chunk's size of
        // zero.
        auto& chunk = damaged[random() % (damaged.size() - 1)];  // not IEND, which holds nothing
        const int flips = 1 + int(random() % 3);
        // One to three bytes are overwritten with random values, which may happen to equal the
        // bytes already there.
        for (int f = 0; f < flips; ++f) chunk.second[random() % chunk.second.size()] = char(random());
        std::string bytes = signature;
        for (const auto& c : damaged) bytes += Chunk(c.first, c.second);
        Write(Path("damaged.png"), bytes);
        error.clear();
        // A refusal must explain itself in a single non-empty line.
        if (!ReadGreyPng(Path("damaged.png").c_str(), mapSized, grey, error)) {
            ++refused;
            EXPECT_FALSE(error.empty()) << round;
            EXPECT_EQ(error.find('\n'), std::string::npos) << round;
        } else {
            // A picture that does read must hold exactly width times height pixels.
            EXPECT_EQ(grey.pixels.size(), size_t(grey.width) * grey.height) << round;
        }
    }
    // At least one of the 600 rounds has to be refused, which shows the damage really reaches the
    // reader's checks.
    EXPECT_GT(refused, 0);
}

}  // namespace
