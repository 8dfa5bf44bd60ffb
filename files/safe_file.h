// SPDX-License-Identifier: MIT
// Files read and written the careful way, for maps and pictures alike.
//
// A replacement is written to a hidden temporary file beside the target,
// flushed to the disk, and only then renamed over the target, so the target
// holds either its old or its new content, never a part; a save also removes
// such files that saves killed outright left in its folder. A name that is a
// symbolic link, or leads through links to folders, is written through: the
// file it leads to gets the content and the links stay, unless a link on the
// way lies in a sticky world-writable folder (such as /tmp) and belongs to
// neither the user nor the folder's owner. An existing target the user may
// not write is refused; one the user may write in a folder where no file can
// be made is written over in place, one writer at a time, with signals held
// till it is whole.
#pragma once

#include <signal.h>

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>

// "<what>: <the system's text for errorNumber>".
std::string Reason(const char* what, int errorNumber);

struct SafeFileState;
struct AbandonSafeFile {
    void operator()(SafeFileState* state) const;
};

// A replacement of one file under way. The new content goes to Stream();
// Commit() puts it in place of the target. A handle dropped without a
// commit removes what was written and leaves the target as it was.
struct SafeFile {
    std::unique_ptr<SafeFileState, AbandonSafeFile> state;

    explicit operator bool() const { return state != nullptr; }
    FILE* Stream() const;
    // False with the reason, the target then untouched. The handle is
    // empty afterwards either way.
    bool Commit(std::string& error);
};

// Starts replacing (or creating) `target`; an empty handle with the reason
// when that cannot be done.
SafeFile BeginSafeFile(const char* target, std::string& error);
// All of `content` in place of `target`.
bool WriteFileSafely(const char* target, const std::string& content, std::string& error);

// Where a write to a name would land, links followed as the writer follows
// them: the folder and the name in it, and the file when one is there.
struct FileSpot {
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    std::string name;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};
// False with the reason when the write could not begin there (no such
// folder, another user's link in a shared folder, ...).
bool LocateTarget(const char* target, FileSpot& spot, std::string& error);
// Whether two spots are one file, or the same name in the same folder.
bool SameSpot(const FileSpot& a, const FileSpot& b);

// Makes every signal whose default action ends the process (but the ones
// that report a fault of the program itself) remove the temporary file of
// any replacement under way and end it with status 128 + the signal. A
// SIGXFSZ the process raises itself by writing past its file size limit
// is passed over: the write fails with EFBIG instead.
void RemoveTemporaryFilesOnSignals();
// Removes the temporary file of any replacement under way and ends the
// process with status 128 + `signalNumber`, as those signals do.
[[noreturn]] void EndAsSignalled(int signalNumber);
// Installs `action` for `signalNumber` unless the signal was ignored when
// the program started (nohup, a background job, a caller that wants EFBIG
// instead of SIGXFSZ): such a signal stays ignored.
void HandleUnlessIgnored(int signalNumber, const struct sigaction& action);

enum class FileKinds {
    RegularOnly,  // anything else (a pipe, a device, a folder) is refused
    Any,          // pipes and terminals too, as command-line tools read them
};

// Opens a file for reading without waiting for a writer to appear at a pipe
// when only regular files are wanted; null with the reason otherwise.
FILE* OpenForReading(const char* name, FileKinds kinds, std::string& error);
