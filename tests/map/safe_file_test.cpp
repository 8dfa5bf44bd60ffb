// SPDX-License-Identifier: MIT
// The one way maps and pictures are written: through links, over protected
// files, with long names, and when the process is stopped half way.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "map/safe_file.h"
#include "tests/file_fixture.h"

namespace {

using SafeFileTest = FileTest;

// readlink does not end the text with a null byte, so the string is built from the length it
// returns. A failure (not a link, or missing) gives a marker that never equals an expected link
// text.
std::string LinkText(const std::string& path) {
    char text[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), text, sizeof text);
    return n < 0 ? std::string("(not a link)") : std::string(text, size_t(n));
}

// No file the writer made for itself is left in `folder`.
void ExpectNoTemporary(const std::vector<std::string>& entries) {
    // rfind with position 0 returns 0 only when the entry begins with the prefix.
    for (const std::string& e : entries) EXPECT_NE(e.rfind(".mapeditor-", 0), 0u) << e;
}

TEST_F(SafeFileTest, NamesThatLeadElsewhere) {
    // A name close to the usual 255-byte limit for one file name.
    const std::string name250(250, 'n');
    struct Case {
        const char* what;
        std::function<void(SafeFileTest&)> prepare;
        std::string target;     // the name written to
        const char* errorPart;  // null: the write succeeds
        std::vector<std::pair<std::string, std::string>> contents;  // file, content after
        std::vector<std::pair<std::string, std::string>> links;     // link, what it still says
    };
    const Case cases[] = {
        {"a link to a file: the file gets the content, the link stays",
         [](SafeFileTest& t) {
             t.Write(t.Path("real.map"), "old");
             // A relative link is resolved from the folder that holds the link.
             ASSERT_EQ(symlink("real.map", t.Path("link.map").c_str()), 0);
         },
         "link.map", nullptr, {{"real.map", "new"}}, {{"link.map", "real.map"}}},
        {"a chain of relative links through another folder",
         [](SafeFileTest& t) {
             ASSERT_EQ(mkdir(t.Path("sub").c_str(), 0755), 0);
             t.Write(t.Path("sub/real.map"), "old");
             ASSERT_EQ(symlink("real.map", t.Path("sub/middle.map").c_str()), 0);
             // link.map points to sub/middle.map, and middle.map's text "real.map" is resolved
             // inside sub. So sub/real.map receives the content and both links keep their text.
             ASSERT_EQ(symlink("sub/middle.map", t.Path("link.map").c_str()), 0);
         },
         "link.map", nullptr, {{"sub/real.map", "new"}}, {{"link.map", "sub/middle.map"}, {"sub/middle.map", "real.map"}}},
        {"a dangling link creates its target",
         [](SafeFileTest& t) { ASSERT_EQ(symlink("made.map", t.Path("link.map").c_str()), 0); },
         "link.map", nullptr, {{"made.map", "new"}}, {{"link.map", "made.map"}}},
        {"a link to a folder is refused",
         [](SafeFileTest& t) {
             ASSERT_EQ(mkdir(t.Path("folder").c_str(), 0755), 0);
             t.Write(t.Path("folder/inside"), "old");
             ASSERT_EQ(symlink("folder", t.Path("link.map").c_str()), 0);
         },
         "link.map", "Cannot replace the file: Is a directory", {{"folder/inside", "old"}}, {{"link.map", "folder"}}},
        {"a loop of links is refused",
         [](SafeFileTest& t) {
             ASSERT_EQ(symlink("b.map", t.Path("a.map").c_str()), 0);
             // Two links pointing at each other make the name resolution fail with the system's
             // loop error.
             ASSERT_EQ(symlink("a.map", t.Path("b.map").c_str()), 0);
         },
         "a.map", "Too many levels of symbolic links", {}, {{"a.map", "b.map"}, {"b.map", "a.map"}}},
        {"a name of 250 bytes",
         [&](SafeFileTest& t) { t.Write(t.Path(name250), "old"); },
         name250, nullptr, {{name250, "new"}}, {}},
        {"a pipe is not a file to replace",
         [](SafeFileTest& t) { ASSERT_EQ(mkfifo(t.Path("pipe.map").c_str(), 0644), 0); },
         "pipe.map", "not a regular file", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Re-running the fixture's TearDown and SetUp makes each case start from what SetUp
        // provides, not from the files left by the previous case.
        TearDown();
        SetUp();
        c.prepare(*this);
        std::string error;
        const bool written = WriteFileSafely(Path(c.target).c_str(), "new", error);
        if (c.errorPart == nullptr) {
            EXPECT_TRUE(written) << error;
        } else {
            EXPECT_FALSE(written);
            // Only part of the message is matched, because the error text holds more than the
            // system message.
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
        for (const auto& [file, content] : c.contents) EXPECT_EQ(Read(Path(file)), content) << file;
        for (const auto& [link, text] : c.links) EXPECT_EQ(LinkText(Path(link)), text) << link;
        ExpectNoTemporary(Entries());
    }
}

TEST_F(SafeFileTest, ANewFileGetsTheUsualPermissionsAndAReplacedOneKeepsItsOwn) {
    // Under umask 022 the usual 0666 creation mode becomes 0644, and that is the mode a fresh file
    // is expected to have.
    const mode_t mask = umask(022);
    std::string error;
    ASSERT_TRUE(WriteFileSafely(Path("fresh.map").c_str(), "x", error)) << error;
    Write(Path("kept.map"), "old");
    // This 0640 mode must survive the replacement.
    ASSERT_EQ(chmod(Path("kept.map").c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileSafely(Path("kept.map").c_str(), "new", error)) << error;
    // The old mask is put back so that later tests run with the process's own umask.
    umask(mask);
    struct stat fresh, kept;
    ASSERT_EQ(stat(Path("fresh.map").c_str(), &fresh), 0);
    ASSERT_EQ(stat(Path("kept.map").c_str(), &kept), 0);
    EXPECT_EQ(fresh.st_mode & 0777, 0644u);
    EXPECT_EQ(kept.st_mode & 0777, 0640u);
}

// Root may write anything, so the refusal is tried as an ordinary user.
TEST_F(SafeFileTest, AWriteProtectedFileIsRefusedEvenInAWritableFolder) {
    // With the folder open to everyone, the child could create a file beside locked.map, so any
    // refusal must come from the file's own 0444 mode.
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    Write(Path("locked.map"), "old");
    ASSERT_EQ(chmod(Path("locked.map").c_str(), 0444), 0);
    Write(Path("open.map"), "old");
    ASSERT_EQ(chmod(Path("open.map").c_str(), 0666), 0);

    // The child reports through a pipe because expectations checked in a forked child would not
    // reach the parent's test results.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        // The group is changed first, because after setuid to a non-root user the process can no
        // longer change its group. Exit code 2 marks the failure that the parent checks after
        // waitpid.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        std::string error;
        const bool locked = WriteFileSafely(Path("locked.map").c_str(), "new", error);
        std::string line = std::string(locked ? "written" : error) + "\n";
        const bool open = WriteFileSafely(Path("open.map").c_str(), "new", error);
        line += std::string(open ? "written" : error) + "\n";
        (void)!write(report[1], line.data(), line.size());
        // _exit ends the child without running the exit handlers and stdio flushing it inherited
        // from the test process.
        _exit(0);
    }
    close(report[1]);
    // The buffer starts zeroed and read never fills its last byte, so it stays null-terminated for
    // the string comparison.
    char buffer[512] = {};
    size_t got = 0;
    ssize_t n;
    while ((n = read(report[0], buffer + got, sizeof buffer - 1 - got)) > 0) got += size_t(n);
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "could not become an ordinary user";
    // One line per attempt: the locked file is refused with the system message and the open one is
    // written.
    EXPECT_EQ(std::string(buffer), "Cannot write the file: Permission denied\nwritten\n");
    EXPECT_EQ(Read(Path("locked.map")), "old");
    EXPECT_EQ(Read(Path("open.map")), "new");
    ExpectNoTemporary(Entries());
}

// Every signal whose default action ends the process, but the faults of the
// program itself.
TEST_F(SafeFileTest, AnInterruptedWriteLeavesTheOldFileAndNoTemporaryFile) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ,
                             SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(strsignal(signalNumber));
        Write(Path("map.map"), "old");
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The signal handling is set up before the temporary file exists, so a signal cannot
            // arrive between the two.
            RemoveTemporaryFilesOnSignals();
            std::string error;
            SafeFile file = BeginSafeFile(Path("map.map").c_str(), error);
            if (!file) _exit(2);
            std::fputs("half of the new", file.Stream());
            // The flush puts the partial content into the temporary file before the parent is told
            // to look.
            std::fflush(file.Stream());
            (void)!write(ready[1], "x", 1);
            for (;;) pause();
        }
        close(ready[1]);
        char byte;
        // The parent blocks until the child has written its byte, so the signal is sent only while
        // the temporary file exists.
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        const std::vector<std::string> during = Entries();
        // The two entries are map.map and the writer's temporary file.
        EXPECT_EQ(during.size(), 2u) << "the temporary file exists while writing";
        ASSERT_EQ(kill(child, signalNumber), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // The process must exit normally with 128 plus the signal number rather than die by the
        // signal. For example, SIGTERM (15) gives 143.
        EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
        EXPECT_EQ(Read(Path("map.map")), "old");
        // The old content stays in place and the temporary file is gone.
        EXPECT_EQ(Entries(), std::vector<std::string>{"map.map"});
    }
}

}  // namespace
