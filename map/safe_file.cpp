#include "map/safe_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

struct SafeFileState {
    FILE* stream = nullptr;
    std::string target;  // the file the name resolves to, links followed
    std::string temp;
    int slot = -1;       // where the signal handler finds `temp`
};

namespace {

// Links further than this are a loop, as the system itself counts them.
constexpr int maxLinkDepth = 40;

// Temporary files of replacements under way, for the signal handler, which
// may only read plain memory and call unlink.
constexpr int pendingSlots = 8;
char pendingNames[pendingSlots][PATH_MAX];
volatile sig_atomic_t pendingUsed[pendingSlots];

int RememberPending(const std::string& name) {
    if (name.size() >= PATH_MAX) return -1;
    for (int i = 0; i < pendingSlots; ++i) {
        if (pendingUsed[i]) continue;
        std::memcpy(pendingNames[i], name.c_str(), name.size() + 1);
        pendingUsed[i] = 1;
        return i;
    }
    return -1;
}

void ForgetPending(int slot) {
    if (slot >= 0) pendingUsed[slot] = 0;
}

void RemovePendingAndExit(int signalNumber) {
    for (int i = 0; i < pendingSlots; ++i) {
        if (pendingUsed[i]) unlink(pendingNames[i]);
    }
    _exit(128 + signalNumber);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Follows `name` through any symbolic links to the file a write should
// reach. `exists` tells whether that file is there; `info` describes it.
bool ResolveTarget(const char* name, std::string& resolved, bool& exists, struct stat& info,
                   std::string& error) {
    std::string path = name;
    for (int depth = 0;; ++depth) {
        if (lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                error = Reason("Cannot create the file", errno);
                return false;
            }
            // A new file, or the missing target of a dangling link.
            resolved = path;
            exists = false;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            resolved = path;
            exists = true;
            return true;
        }
        if (depth == maxLinkDepth) {
            error = Reason("Cannot create the file", ELOOP);
            return false;
        }
        char link[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), link, sizeof link);
        if (length < 0 || size_t(length) >= sizeof link) {
            error = Reason("Cannot create the file", length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        const std::string next(link, size_t(length));
        path = next[0] == '/' ? next : FolderOf(path) + "/" + next;
    }
}

void Release(SafeFileState* file) {
    if (file->stream != nullptr) std::fclose(file->stream);
    if (!file->temp.empty()) unlink(file->temp.c_str());
    ForgetPending(file->slot);
    delete file;
}

// So that the rename itself survives a power cut.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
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
    std::string resolved;
    bool exists = false;
    struct stat info;
    if (!ResolveTarget(target, resolved, exists, info, error)) return {};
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
        if (faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0) {
            error = Reason("Cannot write the file", errno);
            return {};
        }
    }

    SafeFile handle;
    handle.state.reset(new SafeFileState);
    SafeFileState* file = handle.state.get();
    file->target = resolved;
    std::string pattern = FolderOf(resolved) + "/.mapeditor-XXXXXX";
    // A signal between making the file and noting it for the handler would
    // leave the file behind: none is taken in between.
    sigset_t all, previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    const int fd = mkstemp(pattern.data());
    const int mkstempErrno = errno;
    if (fd >= 0) file->slot = RememberPending(pattern);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0) {
        error = Reason("Cannot create the file", mkstempErrno);
        return {};
    }
    file->temp = pattern;
    if (exists) {
        // The replacement keeps the old file's permissions and, where the
        // system allows, its owner.
        (void)fchmod(fd, info.st_mode & 07777);
        if (info.st_uid != geteuid() || info.st_gid != getegid()) (void)fchown(fd, info.st_uid, info.st_gid);
    } else {
        // mkstemp makes 0600; a new file gets what a plain create would.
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
    if (failure == 0 && fsync(fileno(file->stream)) != 0) failure = errno;
    errno = 0;
    const int closed = std::fclose(file->stream);
    file->stream = nullptr;
    if (closed != 0 && failure == 0) failure = errno ? errno : EIO;
    if (failure != 0) {
        error = Reason("Cannot write the file", failure);
        return false;
    }
    if (std::rename(file->temp.c_str(), file->target.c_str()) != 0) {
        error = Reason("Cannot replace the file", errno);
        return false;
    }
    file->temp.clear();  // now the target: keep it
    SyncFolder(FolderOf(file->target));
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

namespace {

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
    action.sa_handler = RemovePendingAndExit;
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
