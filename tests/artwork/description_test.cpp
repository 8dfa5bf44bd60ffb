// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "artwork/artwork_files.h"
#include "artwork/colours.h"
#include "tests/file_fixture.h"

namespace {

// Checks the artwork description helpers against files in a fixture folder. ReadPlayerColours
// counts only whole three-number entries and leaves the rest untouched. OwnerColour picks an entry
// by the owner's low byte and greys out owners past the table. IsArtworkFile accepts bare names
// only for the working folder, and elsewhere it follows links into the artwork folder.
class ArtworkDescriptionTest : public FileTest {};

TEST_F(ArtworkDescriptionTest, PlayerColoursCountTheEntriesReadWhole) {
    int colours[playerColourCount][3];
    for (auto& entry : colours) entry[0] = entry[1] = entry[2] = 7;
    // With no file, nothing is read and 0 is returned.
    EXPECT_EQ(ReadPlayerColours(dir.c_str(), colours), 0) << "no table at all";
    EXPECT_EQ(colours[0][0], 7) << "an entry not read keeps its value";

    // Two whole entries, then one number of the third: it counts two.
    Write(Path(playerColoursFile), "1 2 3\n-1 300 5\n9");
    EXPECT_EQ(ReadPlayerColours(dir.c_str(), colours), 2);
    EXPECT_EQ(colours[1][0], -1);
    // The lone 9 of the third entry is still stored, though it is not counted.
    EXPECT_EQ(colours[2][0], 9);
    EXPECT_EQ(colours[2][1], 7);

    std::string whole;
    for (int k = 0; k < playerColourCount; ++k) whole += std::to_string(k) + " 0 0\n";
    Write(Path(playerColoursFile), whole + "99 99 99\n");
    EXPECT_EQ(ReadPlayerColours(dir.c_str(), colours), playerColourCount) << "what follows the table is ignored";
}

TEST(OwnerColours, LowBytesCountAndStrangersAreGrey) {
    int colours[playerColourCount][3] = {};
    colours[1][0] = -1;   // low byte 255
    colours[1][1] = 300;  // low byte 44
    colours[1][2] = 5;
    const struct {
        int owner;
        RgbColour expected;
    } cases[] = {
        {1, {255, 44, 5}},
        {257, {255, 44, 5}},  // only the owner's low byte picks the entry
        {0, {0, 0, 0}},
        {playerColourCount, {unknownOwnerGrey, unknownOwnerGrey, unknownOwnerGrey}},
        {-1, {unknownOwnerGrey, unknownOwnerGrey, unknownOwnerGrey}},
    };
    for (const auto& c : cases) {
        const RgbColour got = OwnerColour(c.owner, colours);
        EXPECT_EQ(got.r, c.expected.r) << c.owner;
        EXPECT_EQ(got.g, c.expected.g) << c.owner;
        EXPECT_EQ(got.b, c.expected.b) << c.owner;
    }
}

TEST_F(ArtworkDescriptionTest, ArtworkFilesByNameHereOrByLinkAnywhere) {
    const std::vector<std::string> names = ArtworkFileNames();
    // Three names come before the fourteen terrain tiles, the first of which is terrain/0.png.
    ASSERT_EQ(names.size(), 3u + 14u + 1u + 3u);
    EXPECT_EQ(names[3], "terrain/0.png");
    EXPECT_EQ(names.back(), "font/font.dat");

    // In the working folder the names themselves are the artwork's.
    EXPECT_TRUE(IsArtworkFile("GUI.png", "."));
    EXPECT_TRUE(IsArtworkFile("terrain/13.png", "."));
    // Terrain tiles run from 0 to 13, and names are matched case by case, so gui.png fails.
    EXPECT_FALSE(IsArtworkFile("terrain/14.png", "."));
    EXPECT_FALSE(IsArtworkFile("gui.png", "."));

    // Elsewhere a name counts only when it is, through links, one of the files.
    ASSERT_EQ(mkdir(Path("art").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("art/terrain").c_str(), 0755), 0);
    Write(Path("art/terrain/3.png"), "tile");
    Write(Path("other.png"), "not artwork");
    ASSERT_EQ(symlink(Path("art/terrain/3.png").c_str(), Path("link.png").c_str()), 0);
    const std::string art = Path("art");
    // The link resolves to a file inside the art folder, so it counts even though its own name is
    // not an artwork name.
    EXPECT_TRUE(IsArtworkFile(Path("link.png").c_str(), art.c_str()));
    EXPECT_TRUE(IsArtworkFile(Path("art/terrain/3.png").c_str(), art.c_str()));
    EXPECT_FALSE(IsArtworkFile(Path("other.png").c_str(), art.c_str()));
    EXPECT_FALSE(IsArtworkFile("GUI.png", art.c_str())) << "a name alone is the working folder's";
}

}  // namespace
