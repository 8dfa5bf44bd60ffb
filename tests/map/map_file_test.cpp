// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "map/map_file.h"
#include "tests/file_fixture.h"

namespace {

using MapFileTest = FileTest;

// Everything a load may change, to show that a failed one changed nothing.
struct Snapshot {
    // Width and height come from the global mapWidth and mapHeight, not from the map, so a load
    // that changed the grid alone is caught.
    uint16_t width, height;
    uint8_t players, landingSites;
    std::string cells;
    explicit Snapshot(const Map& map)
        : width(mapWidth), height(mapHeight), players(map.playerCount),
          landingSites(map.landingSiteCount) {
        // One "height,owner,landing;" entry per cell in storage order, so a single string
        // comparison covers every cell.
        for (const Cell& c : map.cells) {
            cells += std::to_string(c.height) + ',' + std::to_string(c.owner) + ',' +
                     char('0' + c.landingSite) + ';';
        }
    }
    bool operator==(const Snapshot& o) const {
        return width == o.width && height == o.height && players == o.players &&
               landingSites == o.landingSites && cells == o.cells;
    }
};

std::string Text(const Map& map) {
    std::string text;
    // Formats with the current global grid, so the map must have gone through InitMap or a load
    // first.
    FormatMapText(map, CurrentGrid(), text);
    return text;
}

// A header of width, height and players, then one line of height, owner and landing site per cell.
// A 4 x 2 map stores width * height / 2 = 4 cells.
const char exampleText[] = "4 2 2\n0 0 0\n1 2 1\n0 0 0\n0 1 0\n";

TEST_F(MapFileTest, SavesTheFourByTwoExampleByteForByte) {
    Map map;
    InitMap(map, 4, 2, 2);
    // Storage index 1 is (1,1) and index 3 is (3,1), which gives the second and fourth cell lines
    // of exampleText.
    map.cells[CellIndex(CellPos{1, 1})] = Cell(1, 2, true);
    map.cells[CellIndex(CellPos{3, 1})].owner = 1;
    std::string error;
    ASSERT_TRUE(SaveMap(map, Path("a.map").c_str(), error)) << error;
    EXPECT_EQ(Read(Path("a.map")), exampleText);
    EXPECT_EQ(Entries().size(), 1u);  // no temporary file left behind

    Map loaded;
    // Starting at another size shows that a load replaces the grid and recounts the landing sites.
    InitMap(loaded, 64, 64, 32);
    ASSERT_TRUE(LoadMap(loaded, Path("a.map").c_str(), error)) << error;
    EXPECT_EQ(loaded.landingSiteCount, 1);
    EXPECT_EQ(Text(loaded), exampleText);
}

TEST_F(MapFileTest, DefaultMapIs2049CanonicalLines) {
    Map map;
    InitMap(map, 64, 64, 32);
    map.cells[5].height = -3;
    std::string error;
    ASSERT_TRUE(SaveMap(map, Path("d.map").c_str(), error)) << error;
    std::istringstream in(Read(Path("d.map")));
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    // One header line plus 64 * 64 / 2 = 2048 cell lines.
    ASSERT_EQ(lines.size(), 2049u);
    EXPECT_EQ(lines[0], "64 64 32");
    EXPECT_EQ(lines[6], "-3 0 0");
    lines.erase(lines.begin() + 6);
    for (size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(lines[i], "0 0 0") << i;
}

TEST_F(MapFileTest, RandomLargestMapRoundTrips) {
    std::mt19937 random(7);
    Map map;
    InitMap(map, 256, 510, 200);
    int landing = 0;
    for (Cell& c : map.cells) {
        // Every field is given any 16-bit value, so the writer and reader must handle the full
        // signed range.
        c = Cell(int16_t(random()), int16_t(random()), random() % 3 == 0);
        landing += c.landingSite;
    }
    const std::string saved = Text(map);
    std::string error;
    ASSERT_TRUE(SaveMap(map, Path("r.map").c_str(), error)) << error;

    Map loaded;
    // Smaller than the file and with a changed cell, so only a full replacement gives the saved
    // text.
    InitMap(loaded, 4, 2, 1);
    loaded.cells[0].height = 3;
    ASSERT_TRUE(LoadMap(loaded, Path("r.map").c_str(), error)) << error;
    EXPECT_EQ(mapWidth, 256);
    EXPECT_EQ(mapHeight, 510);
    EXPECT_EQ(loaded.playerCount, 200);
    // The landing-site count keeps only its low 8 bits, so it wraps at 256.
    EXPECT_EQ(loaded.landingSiteCount, landing % 256);
    EXPECT_EQ(Text(loaded), saved);
}

// Layouts the reader accepts, each with the canonical text it must give.
TEST(MapText, AcceptedLayouts) {
    struct Case { const char* name; std::string input; const char* canonical; int landingSites; };
    // Fields are cut to their low bits, not clamped: 300 players give 44, width 65538 gives 2,
    // 32768 gives -32768 and 65535 gives -1. Even twenty-digit values wrap, 10^20 - 1 to -1. A
    // landing site of 2^32 still counts as one, so the non-zero test sees the whole field.
    const Case cases[] = {
        {"canonical", exampleText, exampleText, 1},
        {"tabs and CR LF", "4\t2\t2\r\n0\t0\t0\r\n1\t2\t1\r\n0 0 0\r\n0\t1\t0\r\n", exampleText, 1},
        {"spread over lines", "4\n2\n\n2 0\n0 0 1\n2\n1 0 0\n0 0\n1 0", exampleText, 1},
        {"no final line end", "4 2 2 0 0 0 1 2 1 0 0 0 0 1 0", exampleText, 1},
        {"surplus ignored", "4 2 2\n0 0 0\n1 2 1\n0 0 0\n0 1 0\n7 7 7 garbage", exampleText, 1},
        {"surplus glued to the last number", "4 2 2 0 0 0 1 2 1 0 0 0 0 1 0x", exampleText, 1},
        {"signs and leading zeros", "+4 02 +002\n-0 +0 0\n+1 0002 01\n00 -0 0\n0 +1 0\n",
         exampleText, 1},
        {"vertical tab and form feed", "4\v2\f2 0 0 0 1 2 1 0 0 0 0 1 0", exampleText, 1},
        {"landing site any non-zero", "2 2 1 0 0 2 0 0 -1", "2 2 1\n0 0 1\n0 0 1\n", 2},
        {"landing site huge", "2 2 1 0 0 4294967296 0 0 00000", "2 2 1\n0 0 1\n0 0 0\n", 1},
        {"players keep low 8 bits", "2 2 300 0 0 0 0 0 0", "2 2 44\n0 0 0\n0 0 0\n", 0},
        {"players after 16 bits", "2 2 123456789 0 0 0 0 0 0", "2 2 21\n0 0 0\n0 0 0\n", 0},
        {"width after 16 bits", "65538 2 1 0 0 0 0 0 0", "2 2 1\n0 0 0\n0 0 0\n", 0},
        {"cells keep low 16 bits",
         "2 2 1 32768 -32769 0 99999999999999999999 -99999999999999999999 0",
         "2 2 1\n-32768 32767 0\n-1 1 0\n", 0},
        {"extremes", "2 2 1 -32768 32767 1 65535 65536 0", "2 2 1\n-32768 32767 1\n-1 0 0\n", 1},
    };
    for (const Case& c : cases) {
        SizedMap parsed;
        std::string error;
        ASSERT_TRUE(ParseMapText(c.input.data(), c.input.size(), parsed, error)) << c.name << ": " << error;
        Map map;
        // Built through InitMap so that the global grid matches the parsed one before Text formats
        // it.
        InitMap(map, parsed.grid.width, parsed.grid.height, parsed.map.playerCount);
        map.cells = parsed.map.cells;
        EXPECT_EQ(Text(map), c.canonical) << c.name;
        EXPECT_EQ(parsed.map.landingSiteCount, c.landingSites) << c.name;
    }
}

// Landing-site fields other than 0 and 1 still load as sites; the reader
// notes each with its line and, when it has at most nine digits, its value.
TEST(MapText, NotesLandingValuesOtherThanZeroAndOne) {
    // Eight cells. "+01" has the value 1, and "-0" and "00" are zero, so none of the three is
    // noted. "4294967297" has ten digits and is not exact. "000000000123456789" is exact because
    // its leading zeros do not count toward the nine digits.
    const std::string text =
        "4 4 1\n0 0 1\n0 0 2\n0 0 -1\n0 0 +01\n0 0 -0\n0 0 4294967297\n0 0 000000000123456789\n0 0 00\n";
    SizedMap parsed;
    OddValues odd;
    std::string error;
    ASSERT_TRUE(ParseMapText(text.data(), text.size(), parsed, error, &odd)) << error;
    EXPECT_TRUE(odd.header.empty());
    EXPECT_EQ(parsed.map.landingSiteCount, 6);
    struct Expected { size_t cell; long line; bool exact; int32_t value; };
    const Expected expected[] = {{1, 3, true, 2}, {2, 4, true, -1}, {5, 7, false, 0}, {6, 8, true, 123456789}};
    ASSERT_EQ(odd.landing.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const OddLandingValue& value = odd.landing[i];
        EXPECT_EQ(value.cell, expected[i].cell) << i;
        EXPECT_EQ(value.line, expected[i].line) << i;
        EXPECT_EQ(value.exact, expected[i].exact) << i;
        if (expected[i].exact) {
            EXPECT_EQ(value.value, expected[i].value) << i;
        }
        EXPECT_TRUE(parsed.map.cells[value.cell].landingSite) << i;
    }
}

TEST(MapText, LandingSiteCountWrapsAt256) {
    std::string text = "32 32 2\n";
    // 32 x 32 gives 512 cells, 300 of them landing sites, so the count wraps to 44.
    for (int i = 0; i < 512; ++i) text += i < 300 ? "1 1 1\n" : "0 0 0\n";
    SizedMap parsed;
    std::string error;
    ASSERT_TRUE(ParseMapText(text.data(), text.size(), parsed, error)) << error;
    EXPECT_EQ(parsed.map.landingSiteCount, 300 - 256);
}

// Every rejected file, with a piece of the reason it must give. The map in
// memory must come through each of them unchanged.
TEST_F(MapFileTest, MalformedFilesLeaveTheMapUnchanged) {
    struct Case { std::string input; const char* reason; };
    const Case cases[] = {
        {"", "line 1: the file ends before the width"},
        {"  \n\n", "line 3: the file ends before the width"},
        {"4", "ends before the height"},
        {"4 2", "ends before the number of players"},
        {"4 2 x", "the number of players is not a number"},
        {"+ 2 2", "line 1: the width is not a number"},
        {"4 - 2", "the height is not a number"},
        {std::string("4 2\0 2", 6), "number of players is not a number"},
        {"-1 2 2 0 0 0", "map size 65535 x 2"},
        {"0 2 2", "map size 0 x 2"},
        {"4 0 2", "map size 4 x 0"},
        {"3 2 2 0 0 0 0 0 0 0 0 0", "map size 3 x 2"},
        {"4 65536 2", "map size 4 x 0"},
        {"256 512 1", "map size 256 x 512"},
        {"4 2 2\n0 0 0\n1 2", "line 3: the file ends before the landing site of cell 1 of 4"},
        {"4 2 2\n0 0 0\n1 x 1\n0 0 0\n0 1 0\n", "line 3: the owner of cell 1 of 4 is not a number"},
        {"4 2 2\n0 0 0\n1 2 1\n0 0 0\n0 1", "line 5: the file ends before the landing site of cell 3"},
        {"4 2 2\n0 0 0\n1 2 1\n0 0 0\n", "the file ends before the height of cell 3 of 4"},
        {"4 2 2\n0 0.5 0\n", "line 2: the landing site of cell 0 of 4 is not a number"},
        {"4 2 2\n0 0 0 --1 0 0", "line 2: the height of cell 1 of 4 is not a number"},
        {"4 2 2\n0 0 0 0x10 0 0", "the owner of cell 1 of 4 is not a number"},
    };
    Map map;
    // The same map with a distinct state takes every case, so a partial change by any one failed
    // load would show in later comparisons too.
    InitMap(map, 6, 4, 9);
    map.cells[3] = Cell(2, 5, true);
    map.landingSiteCount = 3;
    const Snapshot before(map);
    for (const Case& c : cases) {
        Write(Path("bad.map"), c.input);
        std::string error;
        EXPECT_FALSE(LoadMap(map, Path("bad.map").c_str(), error)) << c.input;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "got \"" << error << "\" for " << c.input;
        // Each reason must fit on a single line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_TRUE(Snapshot(map) == before) << c.input;
    }
}

TEST_F(MapFileTest, UnreadableFilesLeaveTheMapUnchanged) {
    struct Case { std::string name; const char* reason; };
    const Case cases[] = {
        {Path("missing.map"), "No such file or directory"},
        {dir, "Is a directory"},
        {"", "No file name"},
    };
    Map map;
    InitMap(map, 6, 4, 9);
    map.cells[3] = Cell(2, 5, true);
    const Snapshot before(map);
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(LoadMap(map, c.name.c_str(), error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(Snapshot(map) == before) << c.name;
    }
}

// A loaded file of another size replaces everything, landing sites counted.
TEST_F(MapFileTest, LoadReplacesSizeAndCells) {
    // A 2 x 4 map stores 4 cells. Landing value 5 loads as a site, so the count is 2 and the text
    // shows 1.
    Write(Path("big.map"), "2 4 3 1 1 1 2 2 0 3 3 5 4 4 0");
    Map map;
    InitMap(map, 64, 64, 32);
    for (Cell& c : map.cells) c = Cell(5, 5, true);
    std::string error;
    ASSERT_TRUE(LoadMap(map, Path("big.map").c_str(), error)) << error;
    EXPECT_EQ(mapWidth, 2);
    EXPECT_EQ(mapHeight, 4);
    EXPECT_EQ(map.playerCount, 3);
    EXPECT_EQ(map.landingSiteCount, 2);
    EXPECT_EQ(Text(map), "2 4 3\n1 1 1\n2 2 0\n3 3 1\n4 4 0\n");
}

TEST_F(MapFileTest, FailedSavesKeepTheOldFile) {
    Map map;
    InitMap(map, 64, 64, 32);
    const std::string old = "old content\n";
    std::string error;

    // The target is a folder: writing works, the final rename does not.
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    Write(Path("folder/inside"), old);
    // The save writes its text first and then renames it over the target, which fails on a folder
    // and leaves the folder's file as it was.
    EXPECT_FALSE(SaveMap(map, Path("folder").c_str(), error));
    EXPECT_NE(error.find("Cannot replace"), std::string::npos) << error;
    EXPECT_EQ(Read(Path("folder/inside")), old);

    // A folder that does not exist, and no name at all.
    EXPECT_FALSE(SaveMap(map, Path("nowhere/x.map").c_str(), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(SaveMap(map, "", error));
    EXPECT_NE(error.find("No file name"), std::string::npos) << error;

    // Writing fails half-way: a file size limit below the map's text.
    Write(Path("keep.map"), old);
    // Exceeding the size limit would otherwise raise SIGXFSZ and end the process. Ignored, the
    // write fails with an error instead.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Far below the default map's text of about 2049 lines.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = SaveMap(map, Path("keep.map").c_str(), error);
    // Restored before the expectations, so a failure here does not leave the limit on for later
    // tests.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("Cannot write"), std::string::npos) << error;
    EXPECT_EQ(Read(Path("keep.map")), old);

    // Nothing but the files made above is left in the folder.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"folder", "keep.map"}));
}

TEST_F(MapFileTest, SaveReplacesTheOldFileAndKeepsItsPermissions) {
    Write(Path("p.map"), "old content\n");
    ASSERT_EQ(chmod(Path("p.map").c_str(), 0640), 0);
    Map map;
    InitMap(map, 4, 2, 2);
    std::string error;
    ASSERT_TRUE(SaveMap(map, Path("p.map").c_str(), error)) << error;
    EXPECT_EQ(Read(Path("p.map")), "4 2 2\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n");
    struct stat st;
    ASSERT_EQ(stat(Path("p.map").c_str(), &st), 0);
    // The new file replaces the old but must carry its 0640 mode, not the default mode of a
    // freshly created file.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
