// Files read and written the careful way, for maps and pictures alike.
//
// A replacement is written to a hidden temporary file beside the target,
// flushed to the disk, and only then renamed over the target, so the target
// holds either its old or its new content, never a part. A name that is a
// symbolic link is written through: the file it leads to gets the content
// and the link stays. An existing target the user may not write is refused.
#pragma once

#include <cstdio>
#include <string>

// "<what>: <the system's text for errorNumber>".
std::string Reason(const char* what, int errorNumber);

struct SafeFile;

// Starts replacing (or creating) `target`; null with the reason when that
// cannot be done.
SafeFile* BeginSafeFile(const char* target, std::string& error);
// The stream the new content goes to.
FILE* SafeFileStream(SafeFile* file);
// Puts the written content in place of the target; false with the reason,
// the target then untouched. Frees `file` either way.
bool CommitSafeFile(SafeFile* file, std::string& error);
// Drops the new content; the target is untouched. Frees `file`.
void AbandonSafeFile(SafeFile* file);
// All of `content` in place of `target`.
bool WriteFileSafely(const char* target, const std::string& content, std::string& error);

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the temporary file of any
// replacement under way and end the process with status 128 + the signal.
void RemoveTemporaryFilesOnSignals();

enum class FileKinds {
    RegularOnly,  // anything else (a pipe, a device, a folder) is refused
    Any,          // pipes and terminals too, as command-line tools read them
};

// Opens a file for reading without waiting for a writer to appear at a pipe
// when only regular files are wanted; null with the reason otherwise.
FILE* OpenForReading(const char* name, FileKinds kinds, std::string& error);
