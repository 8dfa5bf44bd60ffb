// SPDX-License-Identifier: MIT
// Copies of unsaved work: their folder, their names, the listing, pruning
// and bringing one back into a map folder without writing over anything.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "map/map_file.h"
#include "map/unsaved_copies.h"
#include "tests/file_fixture.h"

namespace {

using UnsavedCopiesTest = FileTest;

// std::tm counts years from 1900 and months from 0. The fields not set here stay zero from the
// value initialisation.
std::tm Time(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// Sets a file's modification time to `seconds` after an arbitrary start.
void Age(const std::string& path, long seconds) {
    const timespec times[2] = {{1700000000 + seconds, 0}, {1700000000 + seconds, 0}};
    // Both access and modification time are set. AT_SYMLINK_NOFOLLOW changes a link itself rather
    // than its target.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Keeps only the file names, in listing order. A failed listing is recorded without ending the
// test and gives an empty list.
std::vector<std::string> Listed(const std::string& folder) {
    std::vector<UnsavedCopy> copies;
    std::string error;
    EXPECT_TRUE(ListUnsavedCopies(folder, copies, error)) << error;
    std::vector<std::string> names;
    for (const UnsavedCopy& c : copies) names.push_back(c.fileName);
    return names;
}

// The header 4 2 2 is followed by one line for each of the 4 * 2 / 2 cells.
constexpr const char* tinyMap = "4 2 2\n0 0 0\n1 2 1\n0 0 0\n0 1 0\n";

// XDG_STATE_HOME is used only when it is set, non-empty and absolute. Otherwise HOME/.local/state
// is used, and an unset or relative HOME gives an empty folder.
TEST(UnsavedCopiesFolder, FollowsTheXdgRules) {
    struct Case {
        const char* stateHome;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/state", "/home/u", "/state/mapeditor/unsaved"},
        {nullptr, "/home/u", "/home/u/.local/state/mapeditor/unsaved"},
        {"relative/state", "/home/u", "/home/u/.local/state/mapeditor/unsaved"},
        {"", "/home/u", "/home/u/.local/state/mapeditor/unsaved"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnsavedCopiesFolder(c.stateHome, c.home), c.folder)
            << (c.stateHome ? c.stateHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
}

// The time uses dashes instead of colons. One ".map" ending is removed from the map name
// ("a.map.map" gives "a.map"). Uppercase letters, underscores, dashes and slashes are dropped
// while lowercase letters, digits and dots stay, so "My_Map-2.map" gives "yap2". When nothing is
// left, the dash before ".map" is dropped too.
TEST(UnsavedCopyNames, CarryTheTimeAndATypableMapName) {
    const std::tm when = Time(2026, 12, 13, 10, 42, 5);
    struct Case {
        const char* mapName;
        const char* copyName;
        const char* readBack;
    } cases[] = {
        {"island1.map", "2026-12-13T10-42-05-island1.map", "island1"},
        {"", "2026-12-13T10-42-05.map", ""},
        {"plain", "2026-12-13T10-42-05-plain.map", "plain"},
        {"a.map.map", "2026-12-13T10-42-05-a.map.map", "a.map"},
        {"My_Map-2.map", "2026-12-13T10-42-05-yap2.map", "yap2"},  // what a name L can type holds
        {"../../etc/x.map", "2026-12-13T10-42-05-....etcx.map", "....etcx"},
        {"_.map", "2026-12-13T10-42-05.map", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnsavedCopyName(when, c.mapName), c.copyName) << c.mapName;
        std::string back = "(not read)";
        EXPECT_TRUE(IsUnsavedCopyName(c.copyName, &back)) << c.copyName;
        EXPECT_EQ(back, c.readBack) << c.copyName;
    }
}

// A dash begins the map name, while an underscore followed by digits is a counter, so "-2" names a
// map "2" but "_2" does not. An empty name after the dash, uppercase letters, a non-digit counter,
// a space instead of T and a letter in the time are all refused.
TEST(UnsavedCopyNames, OnlyTheEditorsOwnNamesAreCopies) {
    struct Case {
        const char* fileName;
        bool copy;
        const char* mapName;
    } cases[] = {
        {"2026-12-13T10-42-05_2.map", true, ""},
        {"2026-12-13T10-42-05-island1_12.map", true, "island1"},
        {"2026-12-13T10-42-05-2.map", true, "2"},  // a map typed as "2"
        {"island1.map", false, ""},
        {".mapeditor-a1b2c3", false, ""},
        {"2026-12-13T10-42-05", false, ""},
        {"2026-12-13T10-42-05.txt", false, ""},
        {"2026-12-13T10-42-05-.map", false, ""},
        {"2026-12-13T10-42-05-Island.map", false, ""},
        {"2026-12-13T10-42-05_x.map", false, ""},
        {"2026-12-13 10-42-05.map", false, ""},
        {"20a6-12-13T10-42-05.map", false, ""},
    };
    for (const Case& c : cases) {
        std::string mapName;
        EXPECT_EQ(IsUnsavedCopyName(c.fileName, &mapName), c.copy) << c.fileName;
        if (c.copy) {
            EXPECT_EQ(mapName, c.mapName) << c.fileName;
        }
    }
}

TEST_F(UnsavedCopiesTest, ASecondCopyInTheSameSecondGetsANameOfItsOwn) {
    const std::string name = "2026-12-13T10-42-05-island1.map";
    // A free name comes back unchanged; taken names get "_2", "_3" and so on before ".map".
    EXPECT_EQ(FreeCopyPath(dir, name), Path(name));
    Write(Path(name), "x");
    EXPECT_EQ(FreeCopyPath(dir, name), Path("2026-12-13T10-42-05-island1_2.map"));
    ASSERT_EQ(symlink("nowhere", Path("2026-12-13T10-42-05-island1_2.map").c_str()), 0);
    // A link counts as taken even when it leads nowhere, so a name is free only when nothing at
    // all exists under it.
    EXPECT_EQ(FreeCopyPath(dir, name), Path("2026-12-13T10-42-05-island1_3.map")) << "a dangling link is taken too";
}

TEST_F(UnsavedCopiesTest, TheFolderIsMadeForTheUserAlone) {
    // With umask 0, the 0700 modes must come from the folder code itself and not from the mask.
    const mode_t mask = umask(0);
    const std::string folder = Path("state/mapeditor/unsaved");
    std::string error;
    EXPECT_TRUE(MakeCopiesFolder(folder, error)) << error;
    umask(mask);
    for (const char* part : {"state", "state/mapeditor", "state/mapeditor/unsaved"}) {
        struct stat info;
        ASSERT_EQ(stat(Path(part).c_str(), &info), 0) << part;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << part;
    }
    // Calling it again on an existing folder succeeds.
    EXPECT_TRUE(MakeCopiesFolder(folder, error)) << "a second time: " << error;

    Write(Path("a file"), "");
    EXPECT_FALSE(MakeCopiesFolder(Path("a file/mapeditor/unsaved"), error));
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    // An empty folder is what UnsavedCopiesFolder returns without a usable HOME, and the message
    // names HOME.
    EXPECT_FALSE(MakeCopiesFolder("", error)) << "no folder at all";
    EXPECT_NE(error.find("HOME"), std::string::npos) << error;

    // Only root can hand a folder to another user, so the ownership check runs only as root.
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a folder to someone else";
    ASSERT_EQ(mkdir(Path("theirs").c_str(), 0777), 0);
    ASSERT_EQ(chown(Path("theirs").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(MakeCopiesFolder(Path("theirs"), error));
    EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
}

TEST_F(UnsavedCopiesTest, ACopyIsWhatSaveWouldWrite) {
    SizedMap map;
    std::string error;
    ASSERT_TRUE(ParseMapText(tinyMap, std::strlen(tinyMap), map, error)) << error;
    // Cell(-3, 31, true) appears as the line "-3 31 1" for the third cell.
    map.map.cells[2] = Cell(-3, 31, true);
    const std::string path = Path("state/unsaved/2026-12-13T10-42-05.map");
    ASSERT_TRUE(WriteUnsavedCopy(map.map, map.grid, path, error)) << error;
    std::string saved;
    FormatMapText(map.map, map.grid, saved);
    EXPECT_EQ(Read(path), saved);
    EXPECT_EQ(Read(path), "4 2 2\n0 0 0\n1 2 1\n-3 31 1\n0 1 0\n");
    // Only the copy is left in the folder, with no temporary file beside it.
    EXPECT_EQ(Entries("state/unsaved"), std::vector<std::string>{"2026-12-13T10-42-05.map"}) << "nothing else left";
}

TEST_F(UnsavedCopiesTest, TheListingHoldsOnlyCopiesNewestFirst) {
    // A folder that does not exist lists as empty and still succeeds.
    EXPECT_TRUE(Listed(Path("missing")).empty());
    Write(Path("2026-01-01T00-00-00-old.map"), tinyMap);
    Write(Path("2026-01-02T00-00-00.map"), tinyMap);
    Write(Path("2025-06-01T00-00-00-refreshed.map"), tinyMap);  // begun first, written last
    Write(Path("notes.map"), tinyMap);
    // A folder and a link bearing copy-like names are left out of the listing.
    ASSERT_EQ(mkdir(Path("2026-01-03T00-00-00.map").c_str(), 0700), 0);
    ASSERT_EQ(symlink("notes.map", Path("2026-01-04T00-00-00.map").c_str()), 0);
    Age(Path("2026-01-01T00-00-00-old.map"), 10);
    Age(Path("2026-01-02T00-00-00.map"), 20);
    Age(Path("2025-06-01T00-00-00-refreshed.map"), 30);
    Age(Path("notes.map"), 40);
    // The order follows modification time, newest first, not the time in the name: the 2025 name,
    // aged 30, comes first. notes.map is newer but is not a copy name.
    EXPECT_EQ(Listed(dir), (std::vector<std::string>{"2025-06-01T00-00-00-refreshed.map", "2026-01-02T00-00-00.map",
                                                     "2026-01-01T00-00-00-old.map"}));
    std::vector<UnsavedCopy> copies;
    std::string error;
    ASSERT_TRUE(ListUnsavedCopies(dir, copies, error));
    EXPECT_EQ(copies[0].mapName, "refreshed");
    EXPECT_EQ(copies[1].mapName, "");
    // bytes holds the file's size.
    EXPECT_EQ(copies[0].bytes, off_t(std::strlen(tinyMap)));

    Write(Path("a file"), "");
    EXPECT_FALSE(ListUnsavedCopies(Path("a file"), copies, error));
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
}

TEST_F(UnsavedCopiesTest, PruningKeepsTheNewestAndTheCopyInUse) {
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "2026-01-01T00-00-%02d.map", i);
        names.push_back(name);
        Write(Path(name), tinyMap);
        Age(Path(name), i);
    }
    Write(Path("island.map"), tinyMap);  // the user's own
    Age(Path("island.map"), -100);
    std::string error;
    // Copies are aged 0 to 23. Keeping 20 leaves names[4] to names[23], and names[1] stays as the
    // copy in use, so only names 0, 2 and 3 go. island.map is the oldest file but is no copy, so
    // it is never touched.
    ASSERT_TRUE(PruneUnsavedCopies(dir, 20, names[1], error)) << error;
    std::vector<std::string> left = Entries();
    std::vector<std::string> expected(names.begin() + 4, names.end());
    expected.push_back(names[1]);
    expected.push_back("island.map");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    ASSERT_TRUE(PruneUnsavedCopies(dir, keptCopyCount, "", error)) << error;
    EXPECT_EQ(Listed(dir).size(), keptCopyCount);
}

TEST(RecoveredNames, CanBeTypedWithL) {
    struct Case {
        const char* mapName;
        int attempt;
        const char* name;
    } cases[] = {
        {"island1", 1, "island1.recovered.map"},
        {"island1", 2, "island1.recovered2.map"},
        {"", 1, "recovered.map"},
        {"", 3, "recovered3.map"},
        {"..hidden", 1, "hidden.recovered.map"},
        {"a.map", 1, "a.map.recovered.map"},
    };
    for (const Case& c : cases) EXPECT_EQ(RecoveredName(c.mapName, c.attempt), c.name) << c.mapName;
    // The result is 62 bytes. ".recovered123.map" takes 17 of them, which cuts the map name to 45
    // x's.
    const std::string longest = RecoveredName(std::string(80, 'x'), 123);
    EXPECT_EQ(longest.size(), 62u) << longest;
    EXPECT_EQ(longest.substr(longest.size() - 18), "x.recovered123.map");
}

TEST_F(UnsavedCopiesTest, BringingBackACopyNeverWritesOverAFile) {
    ASSERT_EQ(mkdir(Path("maps").c_str(), 0700), 0);
    const std::string copy = Path("2026-12-13T10-42-05-island1.map");
    Write(copy, tinyMap);
    Write(Path("maps/island1.recovered.map"), "mine");
    ASSERT_EQ(symlink("../elsewhere.map", Path("maps/island1.recovered2.map").c_str()), 0);
    std::string name, error;
    ASSERT_TRUE(RestoreUnsavedCopy(copy, "island1", Path("maps"), name, error)) << error;
    // island1.recovered.map holds a file and recovered2 is a dangling link, so both count as taken
    // and the third attempt is used.
    EXPECT_EQ(name, "island1.recovered3.map");
    EXPECT_EQ(Read(Path("maps/island1.recovered3.map")), tinyMap);
    EXPECT_EQ(Read(Path("maps/island1.recovered.map")), "mine");
    EXPECT_FALSE(std::ifstream(Path("elsewhere.map")).good()) << "the dangling link was followed";
    EXPECT_EQ(Read(copy), tinyMap) << "the copy stays";

    ASSERT_TRUE(RestoreUnsavedCopy(copy, "", Path("maps"), name, error)) << error;
    // With an empty map name, the bare "recovered.map" is still free in maps.
    EXPECT_EQ(name, "recovered.map");
}

TEST_F(UnsavedCopiesTest, AFileThatIsNoMapIsNotBroughtBack) {
    ASSERT_EQ(mkdir(Path("maps").c_str(), 0700), 0);
    // Only two numbers for the first cell and no further lines, so the text does not parse as a
    // map.
    Write(Path("2026-12-13T10-42-05-bad.map"), "4 2 2\n0 0\n");
    std::string name, error;
    EXPECT_FALSE(RestoreUnsavedCopy(Path("2026-12-13T10-42-05-bad.map"), "bad", Path("maps"), name, error));
    EXPECT_NE(error.find("not a map"), std::string::npos) << error;
    EXPECT_FALSE(RestoreUnsavedCopy(Path("2026-12-13T10-42-05-island1.map"), "x", Path("maps"), name, error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    // Neither failure leaves anything in the target folder.
    EXPECT_TRUE(Entries("maps").empty());
}

}  // namespace
