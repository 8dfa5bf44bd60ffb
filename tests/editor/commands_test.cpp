// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

#include "artwork/screen_layout.h"
#include "editor/commands.h"
#include "editor/editor_state.h"
#include "editor/frame.h"
#include "gfx/font.h"
#include "gfx/pixels.h"
#include "gfx/pixels.h"
#include "map/map_file.h"
#include "tests/editor/command_fixture.h"

namespace {

using CommandTest = HeadlessEditor;

// Exercises the editor's key commands and prompts through the headless fixture, checking the
// global state they leave: the cursor, view origin, viewDrawn, brush, grid, quit flag, current
// player and the map. Prompts read from the SDL event queue, so each test queues its typed text or
// a dismissing key before the call that waits. The file tests run in a fresh temporary folder made
// the working directory. They compare drawn message lines against the font's own rendering and
// check what was or was not written to disk.
struct MoveCase {
    const char* name;
    CellPos start;
    SDLKey key;
    CellPos expected;
};

TEST_F(CommandTest, CursorKeysMoveWithinRowsAndAlwaysCentre) {
    // 64 x 64 map: rows 0 .. 63; columns are never tested.
    const MoveCase cases[] = {
        {"up", {10, 10}, SDLK_UP, {10, 8}},
        {"keypad up", {10, 10}, SDLK_KP8, {10, 8}},
        {"up at row 1 stays", {11, 1}, SDLK_UP, {11, 1}},
        {"down", {10, 10}, SDLK_DOWN, {10, 12}},
        {"down at row 62 stays", {10, 62}, SDLK_KP2, {10, 62}},
        {"left at column 0 leaves the map", {0, 10}, SDLK_LEFT, {-2, 10}},
        {"right at column 62 reaches 64", {62, 10}, SDLK_KP6, {64, 10}},
        {"home", {10, 10}, SDLK_HOME, {9, 9}},
        {"home on the top row stays", {10, 0}, SDLK_KP7, {10, 0}},
        {"page up", {10, 10}, SDLK_PAGEUP, {11, 9}},
        {"end", {10, 10}, SDLK_KP1, {9, 11}},
        {"end on the bottom row stays", {11, 63}, SDLK_END, {11, 63}},
        {"page down", {10, 10}, SDLK_PAGEDOWN, {11, 11}},
        {"page down on the bottom row stays", {11, 63}, SDLK_KP3, {11, 63}},
        {"keypad 5 moves nothing", {10, 10}, SDLK_KP5, {10, 10}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        cursor = c.start;
        // Starting the view at 100 lets any recentring show up as a change, and setting viewDrawn
        // true shows whether the move clears it.
        viewX = viewY = 100;
        viewDrawn = true;
        // Vertical keys move two rows and keep the column, while diagonal keys move one step each
        // way. A move that would leave rows 0..63 is ignored, but columns are not checked, so
        // column 0 moving left becomes -2.
        HandleKey(c.key, map);
        EXPECT_EQ(cursor.x, c.expected.x);
        EXPECT_EQ(cursor.y, c.expected.y);
        EXPECT_FALSE(viewDrawn);
        EXPECT_NE(viewX, 100) << "the view is centred on every move";
    }
}

TEST_F(CommandTest, BrushGridAndQuitKeys) {
    const SDLKey brushKeys[] = {SDLK_F2, SDLK_F3, SDLK_F1};
    // F2, F3 and F1 select brushes 1, 2 and 0, in that order.
    const uint8_t brushes[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        viewDrawn = true;
        HandleKey(brushKeys[i], map);
        EXPECT_EQ(currentBrush, brushes[i]);
        EXPECT_FALSE(viewDrawn);
    }
    HandleKey(SDLK_g, map);
    EXPECT_TRUE(showGrid);
    HandleKey(SDLK_g, map);
    EXPECT_FALSE(showGrid);

    viewDrawn = true;
    HandleKey(SDLK_KP0, map);
    HandleKey(SDLK_a, map);
    EXPECT_TRUE(viewDrawn) << "unbound keys do nothing";
    EXPECT_FALSE(quitRequested);
    HandleKey(SDLK_ESCAPE, map);
    EXPECT_TRUE(quitRequested);
    EXPECT_TRUE(viewDrawn) << "Escape asks for no redraw";
}

TEST_F(CommandTest, KeypadPlusAndMinusApplyTheCurrentBrushForTheCurrentPlayer) {
    cursor = CellPos{10, 10};
    // The cell is held by reference, so each check sees the latest edit; its height starts at 0 on
    // the fresh map.
    const Cell& cell = map.cells[CellIndex(cursor)];
    viewDrawn = true;
    HandleKey(SDLK_KP_PLUS, map);
    EXPECT_EQ(cell.height, 1);
    EXPECT_FALSE(viewDrawn);
    HandleKey(SDLK_KP_MINUS, map);
    HandleKey(SDLK_KP_MINUS, map);
    EXPECT_EQ(cell.height, -1);
    // The territory brush writes currentPlayer as the cell's owner.
    currentBrush = BrushTerritory;
    currentPlayer = 7;
    HandleKey(SDLK_KP_PLUS, map);
    EXPECT_EQ(cell.owner, 7);
    currentBrush = BrushLandingSites;
    HandleKey(SDLK_KP_PLUS, map);
    EXPECT_TRUE(cell.landingSite);

    // Off the map nothing changes, and the view is still marked for a redraw.
    cursor = noCell;
    viewDrawn = true;
    HandleKey(SDLK_KP_MINUS, map);
    EXPECT_FALSE(viewDrawn);
    EXPECT_TRUE(cell.landingSite);
    EXPECT_EQ(cell.owner, 7);
}

TEST_F(CommandTest, PlayerIdIsTakenModulo256AndCappedAtPlayerCount) {
    struct Case {
        const char* typed;
        int expected;
    } cases[] = {{"5", 5}, {"33", 0}, {"abc", 0}, {"257", 1}, {"32", 32}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Resetting to 7 each time shows that a 0 was written rather than kept.
        currentPlayer = 7;
        PushKeys(std::string(c.typed) + "\r");
        HandleKey(SDLK_p, map);
        EXPECT_EQ(currentPlayer, c.expected);
    }
}

TEST_F(CommandTest, PlayerOnAMapWithoutPlayersOnlyShowsTheMessage) {
    // A map with no players cannot take an id, so currentPlayer keeps 3 and the prompt line shows
    // a message instead.
    NewMap(map, 64, 64, 0);
    currentPlayer = 3;
    PushKeys("5");  // the first key ends the wait; the rest stays queued
    PushKeys("\r");
    HandleKey(SDLK_p, map);
    EXPECT_EQ(currentPlayer, 3);
    EXPECT_TRUE(PanelLineLit(promptLine));
    SDL_Event left;
    int remaining = 0;
    while (SDL_PollEvent(&left)) ++remaining;
    EXPECT_EQ(remaining, 0) << "the wait drains the whole queue";
}

TEST_F(CommandTest, NewMapTakesTypedSizesAndResetsTheViewOnly) {
    cursor = CellPos{40, 20};
    currentPlayer = 3;
    viewX = 10;
    viewY = 6;
    map.cells[5].height = 4;
    // 64 x 32 is stored as 64 * 32 / 2 = 1024 cells.
    MakeMapFromTypedSizes(map, "64", "32", "4");
    EXPECT_EQ(mapWidth, 64);
    EXPECT_EQ(mapHeight, 32);
    EXPECT_EQ(map.playerCount, 4);
    EXPECT_EQ(map.cells.size(), 1024u);
    EXPECT_EQ(map.cells[5].height, 0);
    EXPECT_EQ(viewX, 0);
    EXPECT_EQ(viewY, 0);
    // Only the view resets; the cursor and the current player keep their values.
    EXPECT_EQ(cursor.x, 40);
    EXPECT_EQ(cursor.y, 20);
    EXPECT_EQ(currentPlayer, 3);
}

TEST_F(CommandTest, NewMapRefusesSizesAndPlayerCountsItCannotTake) {
    struct Typed {
        const char* width;
        const char* height;
        const char* players;
    } inputs[] = {
        {"65", "64", "4"},     // odd width
        {"64", "0", "4"},      // zero height
        {"", "64", "4"},       // nothing typed
        {"512", "512", "4"},   // 131072 cells
        {"65538", "2", "4"},   // a width past 16 bits is not truncated to 2
        {"64", "64", "33"},    // more players than the prompt allows
    };
    for (const Typed& typed : inputs) {
        SCOPED_TRACE(std::string(typed.width) + " x " + typed.height + ", " + typed.players);
        // Cell 7 and viewX are set each time, so any partial change by a refused map would show.
        map.cells[7].height = 2;
        viewX = 10;
        PushKeys("x");  // dismisses the message
        MakeMapFromTypedSizes(map, typed.width, typed.height, typed.players);
        // The fixture's 64 x 64 map with 32 players must survive every refusal.
        EXPECT_EQ(mapWidth, 64);
        EXPECT_EQ(mapHeight, 64);
        EXPECT_EQ(map.playerCount, 32);
        EXPECT_EQ(map.cells[7].height, 2) << "the map is left as it was";
        EXPECT_EQ(viewX, 10);
        EXPECT_TRUE(PanelLineLit(promptLine)) << "a message explains the refusal";
        EXPECT_FALSE(viewDrawn);
    }
}

TEST_F(CommandTest, MessagesTooWideForTheScreenGoOnToTheNextLine) {
    PushKeys("q");
    ShowMessage("Cannot load x.map: No such file or directory");
    EXPECT_TRUE(PanelLineLit(promptLine));
    EXPECT_FALSE(PanelLineLit(PromptLine(1))) << "a message that fits stays on one line";

    // A 62-letter name makes the second message too wide for one screen line, so it must wrap onto
    // PromptLine(1).
    const std::string name(62, 'a');
    const std::string reason = "line 2050: the file ends before the landing site of cell 2048 of 2048";
    PushKeys("q");
    ShowMessage(("Cannot load " + name + ".map: " + reason).c_str());
    EXPECT_TRUE(PanelLineLit(promptLine));
    EXPECT_TRUE(PanelLineLit(PromptLine(1)));
    for (int y = promptLine; y < screenHeight; ++y) {
        EXPECT_EQ(ReadPixel(screen, screenWidth - 1, y), 0u) << "nothing is cut at the right edge, row " << y;
    }
}

class FileCommandTest : public HeadlessEditor {
protected:
    void SetUp() override {
        HeadlessEditor::SetUp();
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the folder's name.
        char pattern[] = "/tmp/mapeditor-commands-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(getcwd(previous, sizeof previous), previous);
        // Relative file names in the tests then land in the temporary folder.
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        // The old working folder is restored before the temporary one is removed with rm -rf.
        ASSERT_EQ(chdir(previous), 0);
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        HeadlessEditor::TearDown();
    }
    static std::string Slurp(const char* name) {
        // A missing file gives an empty string.
        std::ifstream in(name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The message line as drawn, across the screen.
    static std::vector<Uint32> MessageLine() {
        std::vector<Uint32> pixels;
        for (int y = promptLine; y < promptLine + panelLineStep; ++y)
            for (int x = 0; x < screenWidth; ++x) pixels.push_back(ReadPixel(screen, x, y));
        return pixels;
    }
    // The same line drawn by the font alone, for a message that fits it.
    static std::vector<Uint32> RenderedMessage(const std::string& text) {
        // Clears the panel first, which overwrites what MessageLine would read, so callers capture
        // the shown line before calling this.
        ClearPanel();
        PrintText(screen, uiFont, 0, promptLine, "%s - Press any key to continue", text.c_str());
        return MessageLine();
    }
    std::string dir;
    char previous[4096];
};

TEST_F(FileCommandTest, SaveThenLoadRestoresTheMapAndResetsTheView) {
    // Cell(2, 5, true) means height 2, owner 5 and a landing site.
    map.cells[3] = Cell(2, 5, true);
    PushKeys("first.map\r");
    HandleKey(SDLK_s, map);
    ASSERT_FALSE(Slurp("first.map").empty());

    // The small map with 2 players shows that the load replaces both the size and the player
    // count.
    NewMap(map, 8, 4, 2);
    viewX = 6;
    viewY = 2;
    cursor = CellPos{3, 1};
    PushKeys("first.map\r");
    HandleKey(SDLK_l, map);
    EXPECT_EQ(mapWidth, 64);
    EXPECT_EQ(map.playerCount, 32);
    EXPECT_EQ(map.cells[3].owner, 5);
    EXPECT_EQ(map.landingSiteCount, 1);
    EXPECT_EQ(viewX, 0);
    EXPECT_EQ(viewY, 0);
    EXPECT_EQ(cursor.x, 3) << "loading keeps the cursor";
}

// The prompts themselves are driven end to end: a line reader drains every
// queued key, so a test cannot queue both a file name and the key that
// dismisses the message.
TEST_F(FileCommandTest, FailedLoadAndSaveKeepTheMapAndTheEditorRunning) {
    map.cells[9] = Cell(3, 1, false);
    viewX = 4;
    // A folder under the typed name makes the save fail.
    ASSERT_EQ(mkdir("folder", 0755), 0);

    PushKeys("q");  // dismisses the message
    LoadTypedFile(map, "missing.map");
    EXPECT_TRUE(PanelLineLit(promptLine));
    EXPECT_EQ(map.cells[9].height, 3);
    EXPECT_EQ(viewX, 4);

    PushKeys("q");
    SaveTypedFile(map, "folder");
    EXPECT_TRUE(PanelLineLit(promptLine));

    PushKeys("q");
    // An empty name must not quit the editor.
    SaveTypedFile(map, "");
    EXPECT_FALSE(quitRequested);

    PushKeys("kept.map\r");
    HandleKey(SDLK_s, map);
    const std::string saved = Slurp("kept.map");
    // The saved text starts with the width, height and player count, and cell 9's height 3, owner
    // 1 and no landing site appear as one line.
    EXPECT_EQ(saved.substr(0, 9), "64 64 32\n");
    EXPECT_NE(saved.find("\n3 1 0\n"), std::string::npos);
}

TEST_F(FileCommandTest, PipesAndTheEditorsOwnArtworkAreRefusedWithAMessage) {
    // A named pipe would block an open for reading until a writer appears.
    ASSERT_EQ(mkfifo("pipe.map", 0644), 0);
    std::ofstream("intro.png") << "the intro picture";
    // mine.map links to an artwork name, so saving through it is refused as well.
    ASSERT_EQ(symlink("intro.png", "mine.map"), 0);
    map.cells[9] = Cell(3, 1, false);
    struct Case {
        bool save;
        const char* name;
        const char* message;
    } cases[] = {
        {false, "pipe.map", "Cannot load pipe.map: not a regular file"},
        {true, "intro.png", "Cannot save intro.png: the editor's own artwork has that name"},
        {true, "posrect.png", "Cannot save posrect.png: the editor's own artwork has that name"},
        {true, "mine.map", "Cannot save mine.map: the editor's own artwork has that name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PushKeys("q");  // dismisses the message
        alarm(10);      // a load that waits for a writer at the pipe ends the test
        c.save ? SaveTypedFile(map, c.name) : LoadTypedFile(map, c.name);
        alarm(0);
        // The drawn line is captured before RenderedMessage redraws the panel for comparison.
        const std::vector<Uint32> shown = MessageLine();
        EXPECT_TRUE(shown == RenderedMessage(c.message));
        EXPECT_EQ(map.cells[9].height, 3);
    }
    // Afterwards the artwork is unchanged, posrect.png was never created, and mine.map is still a
    // link.
    EXPECT_EQ(Slurp("intro.png"), "the intro picture");
    EXPECT_EQ(access("posrect.png", F_OK), -1);
    struct stat link;
    ASSERT_EQ(lstat("mine.map", &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
}

TEST_F(FileCommandTest, SavingThroughALinkWritesItsTargetAndKeepsTheLink) {
    std::ofstream("real.map") << "old";
    ASSERT_EQ(symlink("real.map", "link.map"), 0);
    SaveTypedFile(map, "link.map");
    EXPECT_EQ(Slurp("real.map").substr(0, 9), "64 64 32\n");
    char text[64] = {};
    // readlink does not end its result with a terminator; the zeroed buffer and the size - 1 limit
    // keep text a C string holding the 8-byte target.
    EXPECT_EQ(readlink("link.map", text, sizeof text - 1), 8);
    EXPECT_STREQ(text, "real.map");
}

}  // namespace
