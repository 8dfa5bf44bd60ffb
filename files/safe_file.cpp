// SPDX-License-Identifier: MIT
#include "files/safe_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

struct SafeFileState {
    FILE* stream = nullptr;
    // The folder the target lies in, opened once: the temporary file, the
    // rename and the cleanup all act on it, whatever its name leads to later.
    int folder = -1;
    std::string name;      // the target's name in `folder`, links followed
    std::string temp;      // the temporary file's name in `folder`; empty when there is none
    bool inPlace = false;  // `stream` holds the content until Commit writes it over the target
    int slot = -1;         // where the signal handler finds `temp`
};

namespace {

// Links further than this are a loop, as the system itself counts them.
constexpr int maxLinkDepth = 40;

constexpr const char* temporaryPrefix = ".mapeditor-";

// Temporary files of replacements under way, for the signal handler, which
// may only read plain memory and call unlinkat.
constexpr int pendingSlots = 8;
constexpr size_t pendingNameSize = 32;
int pendingFolders[pendingSlots];
char pendingNames[pendingSlots][pendingNameSize];
volatile sig_atomic_t pendingUsed[pendingSlots];

int RememberPending(int folder, const std::string& name) {
    if (name.size() >= pendingNameSize) return -1;
    for (int i = 0; i < pendingSlots; ++i) {
        if (pendingUsed[i]) continue;
        pendingFolders[i] = folder;
        std::memcpy(pendingNames[i], name.c_str(), name.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);  // the name is whole before the handler may read it
        pendingUsed[i] = 1;
        return i;
    }
    return -1;
}

void ForgetPending(int slot) {
    if (slot >= 0) pendingUsed[slot] = 0;
}

// "." for a name without a folder, "/" for one right under the root.
std::string FolderPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// What follows the last slash; a name ending in a slash names its folder.
std::string NamePart(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.empty() ? "." : name;
}

// The kernel's rule for links in sticky world-writable folders such as /tmp
// (fs.protected_symlinks), which never applies to links the writer follows
// itself: such a link is followed only when it is the user's own or the
// folder owner's, so nobody else can point a save at another file.
bool MayFollow(int folder, const struct stat& link) {
    struct stat shared;
    if (fstat(folder, &shared) != 0) return false;
    if ((shared.st_mode & S_ISVTX) == 0 || (shared.st_mode & S_IWOTH) == 0) return true;
    return link.st_uid == geteuid() || link.st_uid == shared.st_uid;
}

// Opens the folder of `target` and follows the name through any symbolic
// links to the file a write should reach: `folder` is then open on that
// file's folder and `name` is its name there. `exists` tells whether that
// file is there; `info` describes it.
bool OpenTarget(const char* target, int& folder, std::string& name, bool& exists, struct stat& info,
                std::string& error) {
    folder = open(FolderPart(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        error = Reason("Cannot create the file", errno);
        return false;
    }
    name = NamePart(target);
    for (int depth = 0;; ++depth) {
        if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                error = Reason("Cannot create the file", errno);
                return false;
            }
            // A new file, or the missing target of a dangling link.
            exists = false;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            exists = true;
            return true;
        }
        if (depth == maxLinkDepth) {
            error = Reason("Cannot create the file", ELOOP);
            return false;
        }
        if (!MayFollow(folder, info)) {
            error = "a link in a shared folder that belongs to another user";
            return false;
        }
        char link[PATH_MAX];
        const ssize_t length = readlinkat(folder, name.c_str(), link, sizeof link);
        if (length <= 0 || size_t(length) >= sizeof link) {
            error = Reason("Cannot create the file", length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG);
            return false;
        }
        const std::string next(link, size_t(length));
        const std::string nextFolder = FolderPart(next);
        const int opened = next[0] == '/' ? open(nextFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                          : openat(folder, nextFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (opened < 0) {
            error = Reason("Cannot create the file", errno);
            return false;
        }
        close(folder);
        folder = opened;
        name = NamePart(next);
    }
}

// Makes a new hidden file in `folder` only this process can have opened;
// -1 with errno set when none can be made.
int CreateTemporary(int folder, std::string& name) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return -1;
        name = temporaryPrefix;
        for (unsigned char r : random) name += letters[r % (sizeof letters - 1)];
        const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The replacement keeps the old file's owner where the system allows, and
// else at least its group, so that a map a group shares stays writable for
// the group after one of its members saved it; then the old permissions
// (a change of owner may clear some of them).
void KeepOwnerAndMode(int fd, const struct stat& old) {
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            const bool groupKept = fchown(fd, uid_t(-1), old.st_gid) == 0;  // else the writer's stays
            (void)groupKept;
        }
    }
    (void)fchmod(fd, old.st_mode & 07777);
}

// Writes what was staged over the target itself, as a shell's redirect
// would: its inode, owner, permissions and other names stay.
bool WriteInPlace(SafeFileState& file, std::string& error) {
    const int fd = openat(file.folder, file.name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = Reason("Cannot write the file", errno);
        return false;
    }
    std::rewind(file.stream);
    int failure = 0;
    char buffer[1 << 16];
    size_t got;
    while (failure == 0 && (got = std::fread(buffer, 1, sizeof buffer, file.stream)) > 0) {
        for (size_t done = 0; done < got;) {
            const ssize_t n = write(fd, buffer + done, got - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failure = n < 0 ? errno : EIO;
                break;
            }
            done += size_t(n);
        }
    }
    if (failure == 0 && std::ferror(file.stream)) failure = EIO;
    if (failure == 0 && fsync(fd) != 0) failure = errno;
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        error = Reason("Cannot write the file", failure);
        return false;
    }
    return true;
}

void Release(SafeFileState* file) {
    if (file->stream != nullptr) std::fclose(file->stream);
    if (!file->temp.empty()) unlinkat(file->folder, file->temp.c_str(), 0);
    ForgetPending(file->slot);
    if (file->folder >= 0) close(file->folder);
    delete file;
}

}  // namespace

std::string Reason(const char* what, int errorNumber) {
    return std::string(what) + ": " + std::strerror(errorNumber);
}

void AbandonSafeFile::operator()(SafeFileState* state) const { Release(state); }

SafeFile BeginSafeFile(const char* target, std::string& error) {
    if (target == nullptr || *target == '\0') {
        error = "No file name given";
        return {};
    }
    SafeFile handle;
    handle.state.reset(new SafeFileState);
    SafeFileState* file = handle.state.get();
    bool exists = false;
    struct stat info;
    if (!OpenTarget(target, file->folder, file->name, exists, info, error)) return {};
    if (exists) {
        // Nothing can be put in place of a folder, and a pipe or a device is
        // not a file to replace: say so before anything is written.
        if (S_ISDIR(info.st_mode)) {
            error = Reason("Cannot replace the file", EISDIR);
            return {};
        }
        if (!S_ISREG(info.st_mode)) {
            error = "Cannot replace the file: not a regular file";
            return {};
        }
        // The rename would replace a write-protected file whenever the
        // folder is writable; a direct write would be refused.
        if (faccessat(file->folder, file->name.c_str(), W_OK, AT_EACCESS) != 0) {
            error = Reason("Cannot write the file", errno);
            return {};
        }
    }

    // Signals wait while the temporary file is made and noted for the
    // handler, so that none can end the process between the two.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    const int fd = CreateTemporary(file->folder, file->temp);
    const int reason = errno;
    if (fd >= 0) file->slot = RememberPending(file->folder, file->temp);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0) {
        file->temp.clear();
        // A writable file in a folder where no file can be made is written
        // over in place; the content waits in a file of its own till then.
        if (reason == EACCES && exists) {
            file->inPlace = true;
            file->stream = std::tmpfile();
            if (file->stream != nullptr) return handle;
        }
        error = Reason("Cannot create the file", file->inPlace ? errno : reason);
        return {};
    }
    if (exists) {
        KeepOwnerAndMode(fd, info);
    } else {
        // A new file gets what a plain create would.
        const mode_t mask = umask(0);
        umask(mask);
        (void)fchmod(fd, 0666 & ~mask);
    }
    file->stream = fdopen(fd, "wb");
    if (file->stream == nullptr) {
        error = Reason("Cannot create the file", errno);
        close(fd);
        return {};
    }
    return handle;
}

FILE* SafeFile::Stream() const { return state ? state->stream : nullptr; }

bool SafeFile::Commit(std::string& error) {
    if (!state) {
        error = "Cannot write the file: nothing was started";
        return false;
    }
    // Whatever happens below, the handle is spent: its state goes with it.
    std::unique_ptr<SafeFileState, AbandonSafeFile> owned = std::move(state);
    SafeFileState* file = owned.get();
    int failure = 0;
    errno = 0;
    if (std::fflush(file->stream) != 0 || std::ferror(file->stream)) failure = errno ? errno : EIO;
    if (file->inPlace) {
        if (failure == 0) return WriteInPlace(*file, error);
        error = Reason("Cannot write the file", failure);
        return false;
    }
    if (failure == 0 && fsync(fileno(file->stream)) != 0) failure = errno;
    errno = 0;
    const int closed = std::fclose(file->stream);
    file->stream = nullptr;
    if (closed != 0 && failure == 0) failure = errno ? errno : EIO;
    if (failure != 0) {
        error = Reason("Cannot write the file", failure);
        return false;
    }
    if (renameat(file->folder, file->temp.c_str(), file->folder, file->name.c_str()) != 0) {
        error = Reason("Cannot replace the file", errno);
        return false;
    }
    file->temp.clear();  // now the target: keep it
    // So that the rename itself survives a power cut.
    (void)fsync(file->folder);
    return true;
}

bool WriteFileSafely(const char* target, const std::string& content, std::string& error) {
    SafeFile file = BeginSafeFile(target, error);
    if (!file) return false;
    errno = 0;
    if (std::fwrite(content.data(), 1, content.size(), file.Stream()) != content.size()) {
        error = Reason("Cannot write the file", errno ? errno : EIO);
        return false;
    }
    return file.Commit(error);
}

void EndAsSignalled(int signalNumber) {
    for (int i = 0; i < pendingSlots; ++i) {
        if (pendingUsed[i]) unlinkat(pendingFolders[i], pendingNames[i], 0);
    }
    _exit(128 + signalNumber);
}

namespace {

void OnEndingSignal(int signalNumber, siginfo_t* info, void*) {
    // A write past the file size limit (ulimit -f) raises SIGXFSZ in the
    // writer itself; the write then fails with EFBIG, which says more.
    if (signalNumber == SIGXFSZ && info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) return;
    EndAsSignalled(signalNumber);
}

// A signal ignored when the program started (nohup, a background job, a
// caller that wants EFBIG instead of SIGXFSZ) stays ignored.
void HandleUnlessIgnored(int signalNumber, const struct sigaction& action) {
    struct sigaction current;
    if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void RemoveTemporaryFilesOnSignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnEndingSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    // Faults of the program itself (SEGV, BUS, ILL, FPE, ABRT, TRAP) are
    // left alone: a debugger or sanitizer has more to say about them.
    for (int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ,
                             SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGSTKFLT})
        HandleUnlessIgnored(signalNumber, action);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) HandleUnlessIgnored(signalNumber, action);
}
FILE* OpenForReading(const char* name, FileKinds kinds, std::string& error) {
    if (name == nullptr || *name == '\0') {
        error = "No file name given";
        return nullptr;
    }
    // Without O_NONBLOCK opening a pipe waits until a writer comes along.
    const int fd = open(name, O_RDONLY | O_CLOEXEC | (kinds == FileKinds::RegularOnly ? O_NONBLOCK : 0));
    if (fd < 0) {
        error = Reason("Cannot open the file", errno);
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        error = Reason("Cannot read the file", errno);
        close(fd);
        return nullptr;
    }
    if (S_ISDIR(info.st_mode)) {
        error = Reason("Cannot read the file", EISDIR);
        close(fd);
        return nullptr;
    }
    if (kinds == FileKinds::RegularOnly) {
        if (!S_ISREG(info.st_mode)) {
            error = "not a regular file";
            close(fd);
            return nullptr;
        }
        (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        error = Reason("Cannot open the file", errno);
        close(fd);
    }
    return file;
}
