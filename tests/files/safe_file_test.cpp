// SPDX-License-Identifier: MIT
// The one way maps and pictures are written: through links, over protected
// files, with long names, by several users, and when the process is stopped
// half way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "files/safe_file.h"
#include "tests/file_fixture.h"

namespace {

using SafeFileTest = FileTest;

std::string LinkText(const std::string& path) {
    char text[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), text, sizeof text);
    return n < 0 ? std::string("(not a link)") : std::string(text, size_t(n));
}

// No file the writer made for itself is left in `folder`.
void ExpectNoTemporary(const std::vector<std::string>& entries) {
    for (const std::string& e : entries) EXPECT_NE(e.rfind(".mapeditor-", 0), 0u) << e;
}

// Ordinary users the tests act as, and a group they may share.
struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};
const User nobody{65534, 65534, {}};
const User someoneElse{65533, 65533, {}};
constexpr gid_t team = 4242;

// In the test's folder: "shared" (sticky and world-writable, like /tmp),
// "open" (world-writable, not sticky) and "home" (nobody's own).
void MakeSharedOpenAndHomeFolders(FileTest& t) {
    ASSERT_EQ(chmod(t.dir.c_str(), 0755), 0);
    for (const auto& [folder, mode] : {std::pair{"shared", 01777}, {"open", 0777}, {"home", 0755}}) {
        ASSERT_EQ(mkdir(t.Path(folder).c_str(), 0), 0);
        ASSERT_EQ(chmod(t.Path(folder).c_str(), mode_t(mode)), 0);
    }
    ASSERT_EQ(chown(t.Path("home").c_str(), nobody.uid, nobody.gid), 0);
}

// Runs `act` in a child process as `user` (as the caller itself when that
// is no root, which may be anyone) and returns what it reported.
std::string AsUser(const User& user, const std::function<std::string()>& act) {
    int report[2];
    if (pipe(report) != 0) return "(no pipe)";
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        if (geteuid() == 0 &&
            (setgroups(user.groups.size(), user.groups.data()) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0))
            _exit(2);
        const std::string text = act();
        (void)!write(report[1], text.data(), text.size());
        _exit(0);
    }
    close(report[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(report[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    close(report[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "could not act as user " << user.uid;
    return text;
}

// A child process that has begun replacing `target` (its temporary file
// made, a part written) and waits for a signal; -1 when it did not start.
pid_t StartWriterToInterrupt(const std::string& target) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        RemoveTemporaryFilesOnSignals();
        std::string error;
        SafeFile file = BeginSafeFile(target.c_str(), error);
        if (!file) _exit(2);
        std::fputs("half of the new", file.Stream());
        std::fflush(file.Stream());
        (void)!write(ready[1], "x", 1);
        for (;;) pause();
    }
    close(ready[1]);
    char byte;
    const bool started = child > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (!started && child > 0) waitpid(child, nullptr, 0);
    return started ? child : -1;
}

// A child process that, as `user`, stages `content` for `target`, says so
// with a byte on `ready`, waits for a byte on `go` (-1: goes on at once) and
// commits; it ends with 0 when the file was written, 3 when not, and 2 when
// it could not begin.
pid_t StartStagedWriter(const User& user, const std::string& target, const std::string& content, int ready, int go) {
    const pid_t child = fork();
    if (child != 0) return child;
    if (geteuid() == 0 &&
        (setgroups(user.groups.size(), user.groups.data()) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0))
        _exit(2);
    RemoveTemporaryFilesOnSignals();
    std::string error;
    SafeFile file = BeginSafeFile(target.c_str(), error);
    if (!file || std::fwrite(content.data(), 1, content.size(), file.Stream()) != content.size()) _exit(2);
    char byte = 'x';
    if (write(ready, &byte, 1) != 1 || (go >= 0 && read(go, &byte, 1) != 1)) _exit(2);
    _exit(file.Commit(error) ? 0 : 3);
}

// Sets the file's times to a moment long past, so that any write shows.
void BackDate(const std::string& path, time_t seconds = 1000000000) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Sends the signal and returns the status the child ended with; -1 when it
// was not ended by an exit.
int StatusAfterSignal(pid_t child, int signalNumber) {
    int status = 0;
    if (kill(child, signalNumber) != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// "written", or why not, and a new line.
std::string Outcome(const std::string& target, const std::string& content) {
    std::string error;
    return (WriteFileSafely(target.c_str(), content, error) ? std::string("written") : error) + "\n";
}

TEST_F(SafeFileTest, NamesThatLeadElsewhere) {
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
             ASSERT_EQ(symlink("real.map", t.Path("link.map").c_str()), 0);
         },
         "link.map", nullptr, {{"real.map", "new"}}, {{"link.map", "real.map"}}},
        {"a chain of relative links through another folder",
         [](SafeFileTest& t) {
             ASSERT_EQ(mkdir(t.Path("sub").c_str(), 0755), 0);
             t.Write(t.Path("sub/real.map"), "old");
             ASSERT_EQ(symlink("real.map", t.Path("sub/middle.map").c_str()), 0);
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
        TearDown();
        SetUp();
        c.prepare(*this);
        std::string error;
        const bool written = WriteFileSafely(Path(c.target).c_str(), "new", error);
        if (c.errorPart == nullptr) {
            EXPECT_TRUE(written) << error;
        } else {
            EXPECT_FALSE(written);
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
        for (const auto& [file, content] : c.contents) EXPECT_EQ(Read(Path(file)), content) << file;
        for (const auto& [link, text] : c.links) EXPECT_EQ(LinkText(Path(link)), text) << link;
        ExpectNoTemporary(Entries());
    }
}

TEST_F(SafeFileTest, ANewFileGetsTheUsualPermissionsAndAReplacedOneKeepsItsOwn) {
    const mode_t mask = umask(022);
    std::string error;
    ASSERT_TRUE(WriteFileSafely(Path("fresh.map").c_str(), "x", error)) << error;
    Write(Path("kept.map"), "old");
    ASSERT_EQ(chmod(Path("kept.map").c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileSafely(Path("kept.map").c_str(), "new", error)) << error;
    umask(mask);
    struct stat fresh, kept;
    ASSERT_EQ(stat(Path("fresh.map").c_str(), &fresh), 0);
    ASSERT_EQ(stat(Path("kept.map").c_str(), &kept), 0);
    EXPECT_EQ(fresh.st_mode & 0777, 0644u);
    EXPECT_EQ(kept.st_mode & 0777, 0640u);
}

// Root may write anything, so the refusal is tried as an ordinary user.
TEST_F(SafeFileTest, AWriteProtectedFileIsRefusedEvenInAWritableFolder) {
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    Write(Path("locked.map"), "old");
    ASSERT_EQ(chmod(Path("locked.map").c_str(), 0444), 0);
    Write(Path("open.map"), "old");
    ASSERT_EQ(chmod(Path("open.map").c_str(), 0666), 0);

    const std::string report =
        AsUser(nobody, [&] { return Outcome(Path("locked.map"), "new") + Outcome(Path("open.map"), "new"); });
    EXPECT_EQ(report, "Cannot write the file: Permission denied\nwritten\n");
    EXPECT_EQ(Read(Path("locked.map")), "old");
    EXPECT_EQ(Read(Path("open.map")), "new");
    ExpectNoTemporary(Entries());
}

// Where no file can be made, a writable file is written over as a shell's
// redirect would: the same file (other names see it too), the new content.
TEST_F(SafeFileTest, AWritableFileInAFolderWhereNoFileCanBeMadeIsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to write as a user who may not make files in the folder";
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    Write(Path("open.map"), "the old content, longer than the new");
    ASSERT_EQ(chmod(Path("open.map").c_str(), 0666), 0);
    ASSERT_EQ(link(Path("open.map").c_str(), Path("other name.map").c_str()), 0);
    Write(Path("locked.map"), "old");

    const std::string report = AsUser(nobody, [&] {
        return Outcome(Path("open.map"), "new") + Outcome(Path("locked.map"), "new") + Outcome(Path("fresh.map"), "new");
    });
    EXPECT_EQ(report, "written\nCannot write the file: Permission denied\nCannot create the file: Permission denied\n");
    EXPECT_EQ(Read(Path("open.map")), "new");
    EXPECT_EQ(Read(Path("other name.map")), "new");
    EXPECT_EQ(Read(Path("locked.map")), "old");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"locked.map", "open.map", "other name.map"}));
}

// Another user's link in /tmp must not lead a save to the user's own files,
// as the kernel's protected_symlinks rule keeps it from leading an open.
TEST_F(SafeFileTest, LinksInASharedFolderAreFollowedOnlyWhenTheUserOrTheFolderOwnerMadeThem) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to plant links as other users";
    ASSERT_NO_FATAL_FAILURE(MakeSharedOpenAndHomeFolders(*this));
    const struct {
        const char* what;
        const char* folder;  // where the link is
        uid_t owner;         // whose it is
        const char* leadsTo;
        bool followed;
    } cases[] = {
        {"another user's link in a shared folder", "shared", someoneElse.uid, "home/notes.txt", false},
        {"another user's dangling link there", "shared", someoneElse.uid, "home/.profile", false},
        {"the user's own link there", "shared", nobody.uid, "home/notes.txt", true},
        {"the folder owner's link there", "shared", 0, "home/notes.txt", true},
        {"another user's link in a folder without the sticky bit", "open", someoneElse.uid, "home/notes.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string notes = Path("home/notes.txt");
        const std::string link = Path(std::string(c.folder) + "/shared.png");
        Write(notes, "notes");
        ASSERT_EQ(chown(notes.c_str(), nobody.uid, nobody.gid), 0);
        unlink(Path("home/.profile").c_str());
        ASSERT_EQ(symlink(Path(c.leadsTo).c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.owner, c.owner), 0);

        const std::string report = AsUser(nobody, [&] { return Outcome(link, "new"); });
        if (c.followed) {
            EXPECT_EQ(report, "written\n");
            EXPECT_EQ(Read(Path(c.leadsTo)), "new");
        } else {
            EXPECT_EQ(report, "a link in a shared folder that belongs to another user\n");
            EXPECT_EQ(Read(notes), "notes");
            EXPECT_EQ(Entries("home"), std::vector<std::string>{"notes.txt"});
        }
        EXPECT_EQ(LinkText(link), Path(c.leadsTo));
        ExpectNoTemporary(Entries(c.folder));
        ExpectNoTemporary(Entries("home"));
        ASSERT_EQ(unlink(link.c_str()), 0);
    }
}

// A 664 map of alice:team saved by bob, who cannot give it back to alice,
// keeps its group, so alice can still save it.
TEST_F(SafeFileTest, AMapAGroupSharesStaysTheGroupsWhenAMemberSavesIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users of one group";
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("team").c_str(), 0), 0);
    ASSERT_EQ(chown(Path("team").c_str(), 0, team), 0);
    ASSERT_EQ(chmod(Path("team").c_str(), 0775), 0);
    const std::string map = Path("team/shared.map");
    Write(map, "alice's");
    ASSERT_EQ(chown(map.c_str(), someoneElse.uid, team), 0);
    ASSERT_EQ(chmod(map.c_str(), 0664), 0);
    const User alice{someoneElse.uid, someoneElse.gid, {team}};
    const User bob{nobody.uid, nobody.gid, {team}};

    EXPECT_EQ(AsUser(bob, [&] { return Outcome(map, "bob's"); }), "written\n");
    struct stat info;
    ASSERT_EQ(stat(map.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, team);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_EQ(AsUser(alice, [&] { return Outcome(map, "alice's again"); }), "written\n");
    EXPECT_EQ(Read(map), "alice's again");
    ASSERT_EQ(stat(map.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, team);
    ExpectNoTemporary(Entries("team"));
}

// A folder link pointed elsewhere half way through a save: the rename and
// the cleanup still act on the folder the save began in.
TEST_F(SafeFileTest, AFolderLinkRepointedDuringASaveLeavesNothingBehind) {
    for (const char* folder : {"a", "b"}) {
        ASSERT_EQ(mkdir(Path(folder).c_str(), 0755), 0);
        Write(Path(std::string(folder) + "/map.map"), folder);
    }
    const auto pointAt = [&](const char* folder) {
        unlink(Path("now").c_str());
        ASSERT_EQ(symlink(folder, Path("now").c_str()), 0);
    };
    const std::string target = Path("now/map.map");
    std::string error;
    const std::vector<std::string> justTheMap{"map.map"};

    pointAt("a");
    SafeFile committed = BeginSafeFile(target.c_str(), error);
    ASSERT_TRUE(committed) << error;
    std::fputs("new", committed.Stream());
    pointAt("b");
    EXPECT_TRUE(committed.Commit(error)) << error;
    EXPECT_EQ(Read(Path("a/map.map")), "new");

    pointAt("a");
    {
        SafeFile abandoned = BeginSafeFile(target.c_str(), error);
        ASSERT_TRUE(abandoned) << error;
        std::fputs("abandoned", abandoned.Stream());
        pointAt("b");
    }
    EXPECT_EQ(Read(Path("a/map.map")), "new");

    pointAt("a");
    const pid_t child = StartWriterToInterrupt(target);
    ASSERT_GT(child, 0);
    pointAt("b");
    EXPECT_EQ(StatusAfterSignal(child, SIGTERM), 128 + SIGTERM);

    EXPECT_EQ(Entries("a"), justTheMap);
    EXPECT_EQ(Entries("b"), justTheMap);
    EXPECT_EQ(Read(Path("b/map.map")), "b");
}

// Past `ulimit -f` the write fails and says why, instead of the signal the
// limit also raises ending the process.
TEST_F(SafeFileTest, AWritePastTheFileSizeLimitSaysFileTooLarge) {
    Write(Path("map.map"), "old");
    const std::string report = AsUser(User{geteuid(), getegid(), {}}, [&] {
        RemoveTemporaryFilesOnSignals();
        const struct rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
        return Outcome(Path("map.map"), std::string(100000, 'x'));
    });
    EXPECT_EQ(report, "Cannot write the file: File too large\n");
    EXPECT_EQ(Read(Path("map.map")), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"map.map"});
}

// Every signal whose default action ends the process, but the faults of the
// program itself.
TEST_F(SafeFileTest, AnInterruptedWriteLeavesTheOldFileAndNoTemporaryFile) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ,
                             SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(strsignal(signalNumber));
        Write(Path("map.map"), "old");
        const pid_t child = StartWriterToInterrupt(Path("map.map"));
        ASSERT_GT(child, 0);
        const std::vector<std::string> during = Entries();
        EXPECT_EQ(during.size(), 2u) << "the temporary file exists while writing";
        EXPECT_EQ(StatusAfterSignal(child, signalNumber), 128 + signalNumber);
        EXPECT_EQ(Read(Path("map.map")), "old");
        EXPECT_EQ(Entries(), std::vector<std::string>{"map.map"});
    }
}

// A link anywhere on the way, not only the last name, follows the shared
// folders' rule: another user's link to a folder in /tmp must not lead a save
// into one of the user's own folders, whatever fs.protected_symlinks says.
TEST_F(SafeFileTest, LinksToFoldersOnTheWayFollowTheSharedFolderRuleToo) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to plant links as other users";
    ASSERT_NO_FATAL_FAILURE(MakeSharedOpenAndHomeFolders(*this));
    const struct {
        const char* what;
        const char* folder;  // where the link "way" to the user's folder is
        uid_t owner;         // whose it is
        const char* written;
        bool followed;
    } cases[] = {
        {"another user's link in a shared folder", "shared", someoneElse.uid, "shared/way/notes.txt", false},
        {"that link met through the user's own link", "shared", someoneElse.uid, "home/hop/notes.txt", false},
        {"that link in the text of the user's link to the file", "shared", someoneElse.uid, "home/last.txt", false},
        {"the user's own link there", "shared", nobody.uid, "shared/way/notes.txt", true},
        {"the folder owner's link there", "shared", 0, "shared/way/notes.txt", true},
        {"another user's link in a folder without the sticky bit", "open", someoneElse.uid, "open/way/notes.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string notes = Path("home/notes.txt");
        const std::string way = Path(std::string(c.folder) + "/way");
        Write(notes, "notes");
        ASSERT_EQ(chown(notes.c_str(), nobody.uid, nobody.gid), 0);
        ASSERT_EQ(symlink(Path("home").c_str(), way.c_str()), 0);
        ASSERT_EQ(lchown(way.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(symlink(way.c_str(), Path("home/hop").c_str()), 0);
        ASSERT_EQ(symlink(("../" + std::string(c.folder) + "/way/notes.txt").c_str(), Path("home/last.txt").c_str()), 0);
        for (const char* own : {"home/hop", "home/last.txt"})
            ASSERT_EQ(lchown(Path(own).c_str(), nobody.uid, nobody.gid), 0);

        const std::string report = AsUser(nobody, [&] { return Outcome(Path(c.written), "new"); });
        EXPECT_EQ(report, c.followed ? "written\n" : "a link in a shared folder that belongs to another user\n");
        EXPECT_EQ(Read(notes), c.followed ? "new" : "notes");
        ExpectNoTemporary(Entries("home"));
        for (const std::string& link : {way, Path("home/hop"), Path("home/last.txt")}) ASSERT_EQ(unlink(link.c_str()), 0);
    }
}

// A Ctrl-C or a kill that comes once an in-place write has begun waits till
// the file is whole: the signal is sent as soon as the file starts to
// change, or a moment later, and the map must never be left cut short.
TEST_F(SafeFileTest, SignalsDuringAnInPlaceWriteWaitTillTheFileIsWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to write as a user who may not make files in the folder";
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    const std::string target = Path("shared.map");
    const std::string old(1 << 20, 'o');
    const std::string fresh(16 << 20, 'n');
    int cutShort = 0, untouched = 0, signalledWhole = 0;
    constexpr int runs = 30;
    for (int run = 0; run < runs; ++run) {
        const int signalNumber = run % 2 == 0 ? SIGINT : SIGTERM;
        Write(target, old);
        ASSERT_EQ(chmod(target.c_str(), 0666), 0);
        BackDate(target);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = StartStagedWriter(nobody, target, fresh, ready[1], -1);
        close(ready[1]);
        char byte;
        const bool started = child > 0 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        ASSERT_TRUE(started);
        const time_t deadline = time(nullptr) + 20;
        struct stat info;
        while (stat(target.c_str(), &info) == 0 && info.st_mtim.tv_sec == 1000000000 && time(nullptr) < deadline) {
        }
        usleep(useconds_t(run % 5) * 1000);
        ASSERT_EQ(kill(child, signalNumber), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "run " << run << ": status " << status;
        const int code = WEXITSTATUS(status);
        EXPECT_TRUE(code == 0 || code == 128 + signalNumber) << "run " << run << ": exit " << code;
        const std::string now = Read(target);
        if (now == old) ++untouched;
        if (now != old && now != fresh) ++cutShort;
        if (now == fresh && code == 128 + signalNumber) ++signalledWhole;
    }
    EXPECT_EQ(cutShort, 0) << "of " << runs << " maps signalled while written in place were left cut short";
    // Reserving the space touches the file before the signals are held: a
    // signal that lands in that moment rightly leaves the old map whole. The
    // rest must have met the write itself, or the loop proved nothing.
    EXPECT_GE(signalledWhole, runs / 2) << untouched << " of " << runs << " writes were ended before they began";
    std::printf("%d of %d writes were signalled before their end, and finished first; %d ended before they began\n",
                signalledWhole, runs, untouched);
}

// Two users saving one in-place map at the same moment take turns: the file
// holds one of the two whole, never the start of one and the end of the other.
TEST_F(SafeFileTest, InPlaceWritersOfOneFileTakeTurns) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to write as users who may not make files in the folder";
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    const std::string target = Path("shared.png");
    const std::string first(8 << 20, 'a');
    const std::string second(6 << 20, 'b');
    int mixed = 0;
    constexpr int runs = 40;
    for (int run = 0; run < runs; ++run) {
        Write(target, "old");
        ASSERT_EQ(chmod(target.c_str(), 0666), 0);
        int ready[2], go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        const pid_t writers[] = {StartStagedWriter(nobody, target, first, ready[1], go[0]),
                                 StartStagedWriter(someoneElse, target, second, ready[1], go[0])};
        close(ready[1]);
        close(go[0]);
        char bytes[2];
        size_t got = 0;
        for (ssize_t n; got < 2 && (n = read(ready[0], bytes, 2 - got)) > 0;) got += size_t(n);
        EXPECT_EQ(got, 2u);
        EXPECT_EQ(write(go[1], "go", 2), 2);
        close(go[1]);
        close(ready[0]);
        for (pid_t writer : writers) {
            int status = 0;
            ASSERT_EQ(waitpid(writer, &status, 0), writer);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run << ": status " << status;
        }
        const std::string now = Read(target);
        if (now != first && now != second) ++mixed;
    }
    EXPECT_EQ(mixed, 0) << "of " << runs << " files written by two at once hold parts of both";
}

// Where the file system can set the space aside (ext4, XFS, tmpfs), a disk
// too full for the new content refuses an in-place write before the file
// changes at all.
TEST_F(SafeFileTest, AnInPlaceWriteTheDiskCannotHoldLeavesTheFileAsItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, for a disk of its own and a user who may not make files there";
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("disk").c_str(), 0755), 0);
    const std::string target = Path("disk/shared.map");
    const std::string old(64 << 10, 'o');
    const std::string report = AsUser(User{0, 0, {}}, [&]() -> std::string {
        // 256 KiB of tmpfs, seen only by this process and its children.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", Path("disk").c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0)
            return std::string("no disk of its own: ") + std::strerror(errno);
        FILE* file = std::fopen(target.c_str(), "wb");
        if (file == nullptr || std::fwrite(old.data(), 1, old.size(), file) != old.size() || std::fclose(file) != 0 ||
            chmod(target.c_str(), 0666) != 0)
            return std::string("no old file");
        FILE* filler = std::fopen(Path("disk/filler").c_str(), "wb");
        const std::string block(4096, 'f');
        while (filler != nullptr && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        if (filler != nullptr) std::fclose(filler);
        const std::string outcome = AsUser(nobody, [&] { return Outcome(target, std::string(128 << 10, 'n')); });
        const std::string now = Read(target);
        return outcome + (now == old ? "kept\n" : "changed to " + std::to_string(now.size()) + " bytes\n");
    });
    if (report.rfind("no disk of its own", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "Cannot write the file: No space left on device\nkept\n");
}

// Saves killed outright (SIGKILL, a power cut) leave their temporary files
// behind; the next save in the folder removes those that are the user's own
// and over an hour old, and nothing else.
TEST_F(SafeFileTest, ASaveRemovesTheLeftoversOfKilledSaves) {
    Write(Path("map.map"), "old");
    const pid_t child = StartWriterToInterrupt(Path("map.map"));
    ASSERT_GT(child, 0);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    std::vector<std::string> leftovers;
    for (const std::string& name : Entries())
        if (name.rfind(".mapeditor-", 0) == 0) leftovers.push_back(name);
    ASSERT_EQ(leftovers.size(), 1u) << "a killed save leaves its temporary file";
    BackDate(Path(leftovers[0]), time(nullptr) - 2 * 3600);

    // Look-alikes that stay: a young one (a save under way), one a live
    // process holds, another user's, other names, a link, a folder, and one in
    // another folder.
    std::vector<std::string> kept = {".mapeditor-Young1", ".mapeditor-Held01", ".mapeditor-abc", ".mapeditor-abcdefg",
                                      ".mapeditor-ab.def", "mapeditor-abcdef", ".mapeditor-Link01", ".mapeditor-Dir001",
                                      "map.map", "sub"};
    for (const std::string& name : kept) {
        if (name == "map.map") continue;
        if (name == ".mapeditor-Link01") {
            ASSERT_EQ(symlink("map.map", Path(name).c_str()), 0);
        } else if (name == ".mapeditor-Dir001" || name == "sub") {
            ASSERT_EQ(mkdir(Path(name).c_str(), 0700), 0);
        } else {
            Write(Path(name), "x");
        }
        if (name != ".mapeditor-Young1") BackDate(Path(name), time(nullptr) - 2 * 3600);
    }
    Write(Path("sub/.mapeditor-aaaaaa"), "x");
    BackDate(Path("sub/.mapeditor-aaaaaa"), time(nullptr) - 2 * 3600);
    if (geteuid() == 0) {
        kept.push_back(".mapeditor-Other1");
        Write(Path(".mapeditor-Other1"), "x");
        ASSERT_EQ(chown(Path(".mapeditor-Other1").c_str(), nobody.uid, nobody.gid), 0);
        BackDate(Path(".mapeditor-Other1"), time(nullptr) - 2 * 3600);
    }
    const int held = open(Path(".mapeditor-Held01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    std::string error;
    EXPECT_TRUE(WriteFileSafely(Path("map.map").c_str(), "new", error)) << error;
    close(held);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Entries(), kept);
    EXPECT_EQ(Entries("sub"), std::vector<std::string>{".mapeditor-aaaaaa"});
    EXPECT_EQ(Read(Path("map.map")), "new");
}

}  // namespace
