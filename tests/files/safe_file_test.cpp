// SPDX-License-Identifier: MIT
// The one way maps and pictures are written: through links, over protected
// files, with long names, by several users, and when the process is stopped
// half way.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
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
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    for (const auto& [folder, mode] : {std::pair{"shared", 01777}, {"open", 0777}, {"home", 0755}}) {
        ASSERT_EQ(mkdir(Path(folder).c_str(), 0), 0);
        ASSERT_EQ(chmod(Path(folder).c_str(), mode_t(mode)), 0);
    }
    ASSERT_EQ(chown(Path("home").c_str(), nobody.uid, nobody.gid), 0);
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

}  // namespace
