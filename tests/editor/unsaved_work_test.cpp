// SPDX-License-Identifier: MIT
// Unsaved work: told by content, copied in the background at most once a
// minute, kept when the editor ends however it ends, and never in the way
// of ending.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "editor/commands.h"
#include "editor/editor_state.h"
#include "editor/ending_signals.h"
#include "editor/prompts.h"
#include "editor/unsaved_work.h"
#include "gfx/font.h"
#include "map/map_file.h"
#include "tests/editor/command_fixture.h"
#include "tests/editor/headless_screen.h"
#include "map/unsaved_copies.h"
#include "tests/file_fixture.h"

namespace {

// The file helpers of FileTest, for fixtures that are editor tests first.
struct TempFolder : FileTest {
    // testing::Test declares TestBody pure virtual, so an empty body lets FileTest be held as a
    // plain member for its folder helpers.
    void TestBody() override {}
};

// The clock read through ReadTicks during these tests, so each refresh sees exactly the time the
// test sets.
Uint32 fakeTicks = 0;
Uint32 FakeTicks() { return fakeTicks; }

// Formats the map through FormatMapText with the current grid, giving the text that the copies are
// compared against.
std::string MapText(const Map& map) {
    std::string text;
    FormatMapText(map, CurrentGrid(), text);
    return text;
}

class UnsavedWorkTest : public HeadlessEditor {
protected:
    void SetUp() override {
        HeadlessEditor::SetUp();
        files.SetUp();
        // The working directory is saved so TearDown can return to it, since the editor's file
        // commands resolve names against it.
        ASSERT_EQ(getcwd(previous, sizeof previous), previous);
        ASSERT_EQ(chdir(files.dir.c_str()), 0);  // where L and S find their files
        // Time starts at 1000, so each refresh interval below is counted from 1000.
        fakeTicks = 1000;
        ReadTicks = FakeTicks;
        folder = files.Path("state/mapeditor/unsaved");
        // Copies go under the temporary folder, and the note file receives the path of the latest
        // kept copy followed by a newline.
        SetUnsavedCopies(folder, files.Path("note"));
        // The fixture's map becomes the saved state with no file name, so nothing counts as
        // unsaved at the start.
        MarkWorkSaved(map, nullptr);
    }
    void TearDown() override {
        // The copy is written in the background, so it is waited for before the clock, working
        // directory and folder it uses are taken away.
        WaitForCopy();
        ReadTicks = SDL_GetTicks;
        ASSERT_EQ(chdir(previous), 0);
        files.TearDown();
        HeadlessEditor::TearDown();
    }
    // One pass's refresh at `ticks`, waited for.
    void RefreshAt(Uint32 ticks) {
        fakeTicks = ticks;
        RefreshUnsavedCopy(map);
        WaitForCopy();
    }
    std::vector<std::string> Copies() const { return files.Entries("state/mapeditor/unsaved"); }
    std::string CopyText(const std::string& name) const { return files.Read(folder + "/" + name); }

    TempFolder files;
    std::string folder;
    char previous[4096];
};

TEST_F(UnsavedWorkTest, ChangesAreToldByContent) {
    EXPECT_FALSE(HasUnsavedWork(map));
    cursor = CellPos{10, 6};
    // For each brush, applying it at the cursor and then applying its opposite restores the cells.
    // Unsaved work is judged by comparing content, not by counting edits.
    for (uint8_t brush : {BrushAltitude, BrushTerritory, BrushLandingSites}) {
        currentBrush = brush;
        currentPlayer = 3;
        ApplyBrush(map, true);
        EXPECT_TRUE(HasUnsavedWork(map)) << "brush " << int(brush);
        ApplyBrush(map, false);
        EXPECT_FALSE(HasUnsavedWork(map)) << "brush " << int(brush) << " undone by hand";
    }
    // Heights raise their neighbours: lowering the peak alone leaves the slopes.
    currentBrush = BrushAltitude;
    // Two raises spread onto the neighbours, but two lowers bring back only the peak, so the
    // content still differs.
    ApplyBrush(map, true);
    ApplyBrush(map, true);
    ApplyBrush(map, false);
    ApplyBrush(map, false);
    EXPECT_TRUE(HasUnsavedWork(map));
    // Saving at 31 players and then changing to 32 shows that the player count is compared along
    // with the cells.
    map.playerCount = 31;
    MarkWorkSaved(map, nullptr);
    map.playerCount = 32;
    EXPECT_TRUE(HasUnsavedWork(map)) << "the number of players is part of the map";
}

TEST_F(UnsavedWorkTest, LoadSaveAndNewMapAreTheStatesThatCount) {
    map.cells[5] = Cell(1, 0, false);
    // The failed save shows a message that waits for a key; the queued 'q' dismisses it.
    PushKeys("q");  // dismisses the message
    // An empty name is refused, so the saved state does not move.
    SaveTypedFile(map, "");
    EXPECT_TRUE(HasUnsavedWork(map)) << "a failed save keeps the work unsaved";
    SaveTypedFile(map, "a.map");
    EXPECT_FALSE(HasUnsavedWork(map));

    // The map now matches the fixture's start, but the saved state is a.map's content, which has
    // cell 5 changed.
    map.cells[5] = Cell(0, 0, false);
    EXPECT_TRUE(HasUnsavedWork(map)) << "back to the start map, but a.map was saved since";
    PushKeys("q");
    // Loading a missing file fails and leaves the work unsaved.
    LoadTypedFile(map, "missing.map");
    EXPECT_TRUE(HasUnsavedWork(map));
    LoadTypedFile(map, "a.map");
    EXPECT_FALSE(HasUnsavedWork(map));

    map.cells[7] = Cell(0, 4, false);
    PushKeys("q");
    // The 7 × 8 request is refused while 8 × 8 is accepted; only an accepted map becomes the new
    // saved state.
    MakeMapFromTypedSizes(map, "7", "8", "2");
    EXPECT_TRUE(HasUnsavedWork(map)) << "a refused new map keeps the work";
    MakeMapFromTypedSizes(map, "8", "8", "2");
    EXPECT_FALSE(HasUnsavedWork(map));
}

TEST_F(UnsavedWorkTest, TheCopyIsRefreshedAtMostOnceAMinuteWhenTheMapChanged) {
    SaveTypedFile(map, "island1.map");
    map.cells[3] = Cell(2, 5, true);
    // This is one tick short of an interval since the start at 1000.
    RefreshAt(1000 + copyRefreshInterval - 1);
    EXPECT_TRUE(Copies().empty()) << "not before a minute has passed";

    RefreshAt(1000 + copyRefreshInterval);
    const std::vector<std::string> first = Copies();
    ASSERT_EQ(first.size(), 1u);
    // A copy's name is a 19-character stamp, as long as the names written further down, followed
    // by a dash and the map's saved name.
    EXPECT_EQ(first[0].substr(19), "-island1.map");
    EXPECT_EQ(CopyText(first[0]), MapText(map)) << "byte for byte what S writes";
    // The note holds the copy's full path and a newline.
    EXPECT_EQ(files.Read(files.Path("note")), folder + "/" + first[0] + "\n");

    // Unchanged since the copy: nothing is written (the copy, removed, stays away).
    ASSERT_EQ(unlink((folder + "/" + first[0]).c_str()), 0);
    RefreshAt(1000 + 2 * copyRefreshInterval);
    EXPECT_TRUE(Copies().empty());

    map.cells[4] = Cell(1, 5, false);
    // The last look was at 2·interval, so a time one tick short of the next interval is too soon
    // even though the map changed. The interval runs from the last look, not from the last write.
    RefreshAt(1000 + 3 * copyRefreshInterval - 1);
    EXPECT_TRUE(Copies().empty()) << "a minute since the last look";
    RefreshAt(1000 + 3 * copyRefreshInterval);
    // The same stretch of work keeps its copy's name and overwrites that copy.
    EXPECT_EQ(Copies(), first) << "the same copy, refreshed";
    EXPECT_EQ(CopyText(first[0]), MapText(map));

    // Saved: nothing unsaved, and the next stretch of work gets a copy of its own.
    const std::string savedText = MapText(map);
    // Saving ends the stretch; the refresh after it finds nothing unsaved and leaves the first
    // copy untouched.
    SaveTypedFile(map, "island2.map");
    RefreshAt(1000 + 4 * copyRefreshInterval);
    EXPECT_EQ(Copies(), first);
    map.cells[9] = Cell(1, 0, false);
    // The new change starts a second copy, named after island2.map, which sorts after the first.
    RefreshAt(1000 + 5 * copyRefreshInterval);
    const std::vector<std::string> both = Copies();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(CopyText(first[0]), savedText) << "the saved stretch's copy stays as it was";
    EXPECT_EQ(both[1].substr(19), "-island2.map");
}

TEST_F(UnsavedWorkTest, TheEndKeepsOnlyUnsavedWork) {
    // With nothing unsaved, KeepUnsavedWork returns false and creates no folder.
    EXPECT_FALSE(KeepUnsavedWork(map));
    EXPECT_TRUE(files.Entries().empty()) << "no folder is made for nothing";

    map.cells[3] = Cell(1, 0, true);
    RefreshAt(1000 + copyRefreshInterval);
    ASSERT_EQ(Copies().size(), 1u);
    map.cells[3] = Cell(0, 0, false);
    // Content back at the saved state counts as nothing unsaved, even with a copy on disk, and the
    // note is emptied.
    EXPECT_FALSE(KeepUnsavedWork(map)) << "undone by hand before the end";
    EXPECT_EQ(files.Read(files.Path("note")), "") << "the launcher is told nothing was kept";

    // The end begins a new copy and prunes: the 20 newest are left.
    for (int i = 0; i < 25; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "2020-01-01T00-00-%02d.map", i);
        files.Write(folder + "/" + name, "4 2 2\n");
    }
    map.cells[8] = Cell(0, 2, false);
    // Makes an empty map named other.map the saved state. The current map is then unsaved work in
    // a fresh stretch, with a copy of its own.
    MarkWorkSaved(Map{}, "other.map");  // a new stretch of work
    EXPECT_TRUE(KeepUnsavedWork(map));
    const std::vector<std::string> left = Copies();
    ASSERT_EQ(left.size(), keptCopyCount);
    const std::string kept = left.back();  // the newest name sorts last
    EXPECT_EQ(kept.substr(19), "-other.map");
    EXPECT_EQ(CopyText(kept), MapText(map));
    EXPECT_EQ(files.Read(files.Path("note")), folder + "/" + kept + "\n");
}

TEST_F(UnsavedWorkTest, AFailureToKeepACopyIsSaidAndNeverStopsTheEnd) {
    files.Write(files.Path("a file"), "");
    struct Case {
        const char* what;
        std::string folder;
        rlim_t fileSizeLimit;
        const char* reason;
    } cases[] = {
        {"a file where a folder should be", files.Path("a file/mapeditor/unsaved"), RLIM_INFINITY,
         "Not a directory"},
        {"a full disk", folder, 1000, "File too large"},
        {"no folder at all", "", RLIM_INFINITY, "neither XDG_STATE_HOME nor HOME is set"},
    };
    for (const Case& c : cases) {
        // Each case points the copies at its own folder and writes no note.
        SetUnsavedCopies(c.folder, "");
        // The saved state takes the name big.map. The height change below makes the map unsaved,
        // so the end must try to write.
        MarkWorkSaved(map, "big.map");
        map.cells[0].height = int16_t(map.cells[0].height + 1);
        rlimit before;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit limited = before;
        // The soft limit cannot exceed the hard one, so it is clamped. The full-disk case relies
        // on the map's text being longer than 1000 bytes.
        limited.rlim_cur = std::min(c.fileSizeLimit, before.rlim_max);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        // Past the limit a write fails with EFBIG, as a full disk fails with ENOSPC.
        void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        const bool kept = KeepUnsavedWork(map);
        // The timing shows that a failed copy neither hangs nor keeps retrying.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string said = testing::internal::GetCapturedStderr();
        signal(SIGXFSZ, oldHandler);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
        EXPECT_FALSE(kept) << c.what;
        EXPECT_LT(seconds, 10.0) << c.what;
        // rfind at position 0 checks that the message starts with this prefix.
        EXPECT_EQ(said.rfind("mapeditor: cannot keep unsaved changes", 0), 0u) << c.what << ": " << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.what << ": " << said;
        // The whole report is a single line.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
    }
    // This is the fixture's own folder, used by the full-disk case; a copy cut short there must
    // have been removed.
    EXPECT_TRUE(Copies().empty()) << "nothing cut short is left";
}

// The endings of a real editor process: a child runs the editor's waits with
// a copy refreshed and a later change not yet copied, and gets a signal.
struct Ending {
    const char* what;
    int signalNumber;
    bool inPrompt;     // a field being typed, else a wait for a key (intro, message)
    bool laterKept;    // the change after the refresh is in the copy
    // The value -2 accepts any ending except a clean exit with status 0.
    int exitStatus;    // -1: ended by the signal itself
};

// OnEndingSignal takes no arguments, so the child's map is reached through this pointer.
const Map* childMap = nullptr;
void EndChild() { EndForSignal(childMap); }

// In the child: never returns.
[[noreturn]] void RunChild(const std::string& folder, int ready, bool inPrompt) {
    std::string error;
    if (!StartVideo(SDL_FULLSCREEN, error)) _exit(90);
    uiFont = LoadFont(MAPEDITOR_ASSET_DIR "/font", 1.0f, 1.0f, 1.0f, 1.0f, &error);
    static Map map;
    InitMap(map, 64, 64, 32);
    // The fake clock reads 0 when the work is marked saved and one interval when the refresh runs.
    // That refresh is therefore due and writes the copy with cell 5.
    ReadTicks = FakeTicks;
    fakeTicks = 0;
    SetUnsavedCopies(folder, "");
    MarkWorkSaved(map, "island1.map");
    map.cells[5] = Cell(1, 2, false);
    fakeTicks = copyRefreshInterval;
    RefreshUnsavedCopy(map);
    WaitForCopy();
    // This change comes after the refresh, so only an ending that writes a copy of its own keeps
    // it.
    map.cells[6] = Cell(0, 3, true);
    // Resets SIGINT before CatchEndingSignals installs the editor's handling.
    signal(SIGINT, SIG_DFL);  // whatever the test runner left
    CatchEndingSignals();
    childMap = &map;
    OnEndingSignal = EndChild;
    // The byte tells the parent that the handlers are in place, so no signal arrives before them.
    if (write(ready, "r", 1) != 1) _exit(91);
    char typed[64];
    if (inPrompt) {
        ReadLine(screen, uiFont, 0, 500, typed, sizeof typed);
    } else {
        WaitForInput();
    }
    _exit(92);  // a wait ended without a key
}

TEST(UnsavedWorkEndings, EverySignalLeavesTheExpectedCopy) {
    // Terminate and interrupt end cleanly with the later change kept, and hangup keeps it and then
    // dies by the signal. SIGKILL cannot be caught and SIGABRT dies by the signal; both leave only
    // the refreshed copy. SIGSEGV leaves that copy too and must not end in a clean exit.
    const Ending endings[] = {
        {"SIGTERM in a prompt", SIGTERM, true, true, 0},
        {"SIGINT in a wait", SIGINT, false, true, 0},
        {"SIGHUP in a prompt", SIGHUP, true, true, -1},
        {"SIGHUP in a wait", SIGHUP, false, true, -1},
        {"SIGKILL", SIGKILL, false, false, -1},
        {"SIGSEGV", SIGSEGV, true, false, -2},
        {"SIGABRT", SIGABRT, false, false, -1},
    };
    // The expected texts are built in the parent from the same two changes the child makes.
    Map refreshed;
    InitMap(refreshed, 64, 64, 32);
    refreshed.cells[5] = Cell(1, 2, false);
    const std::string refreshedText = MapText(refreshed);
    refreshed.cells[6] = Cell(0, 3, true);
    const std::string laterText = MapText(refreshed);

    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        TempFolder files;
        files.SetUp();
        const std::string folder = files.Path("unsaved");
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            RunChild(folder, pipeEnds[1], e.inPrompt);
        }
        close(pipeEnds[1]);
        pollfd ready{pipeEnds[0], POLLIN, 0};
        char mark = 0;
        // Waits up to 30 seconds for the ready byte.
        const bool started = poll(&ready, 1, 30000) == 1 && read(pipeEnds[0], &mark, 1) == 1;
        close(pipeEnds[0]);
        // A child that never got ready is not signalled, but it is still reaped below.
        if (started) kill(child, e.signalNumber);
        int status = 0;
        pid_t ended = 0;
        // Polls for the child's end for up to 300 × 100 ms, 30 seconds, without blocking on a
        // child that never ends.
        for (int i = 0; i < 300 && ended == 0; ++i) {
            ended = waitpid(child, &status, WNOHANG);
            if (ended == 0) usleep(100 * 1000);
        }
        // A child still running is killed and reaped before the asserts, so none is left behind
        // when one fails.
        if (ended == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        ASSERT_TRUE(started) << "the child never got ready: status " << status;
        ASSERT_EQ(ended, child) << "the signal did not end the wait";
        if (e.exitStatus >= 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == e.exitStatus) << "status " << status;
        } else if (e.exitStatus == -1) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.signalNumber) << "status " << status;
        } else {
            EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        const std::vector<std::string> copies = files.Entries("unsaved");
        // Every ending leaves exactly one copy: the refreshed one, rewritten when the ending kept
        // the later change.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].substr(19), "-island1.map");
        EXPECT_EQ(files.Read(folder + "/" + copies[0]), e.laterKept ? laterText : refreshedText);
        files.TearDown();
    }
}

}  // namespace
