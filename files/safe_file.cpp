// SPDX-License-Identifier: MIT
#include "files/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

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
constexpr char temporaryLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t temporaryRandomLength = 6;

// A temporary file of this age that no writer holds is the leftover of a
// save killed outright. The largest picture takes seconds to write, and a
// writer holds its file's lock throughout; the hour is for file systems
// that do not share locks (some network mounts), where only the age tells.
constexpr time_t leftoverAge = 60 * 60;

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

// The text of the link `name` in `folder` and, in `info`, the link itself,
// both of one link even when the name is changed meanwhile; false with the
// reason in errno.
bool ReadLink(int folder, const std::string& name, struct stat& info, std::string& text) {
    const int link = openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (link < 0) return false;
    char buffer[PATH_MAX];
    ssize_t length = -1;
    if (fstat(link, &info) == 0) {
        if (S_ISLNK(info.st_mode)) length = readlinkat(link, "", buffer, sizeof buffer);
        if (!S_ISLNK(info.st_mode)) errno = EINVAL;
        if (length == 0) errno = ENOENT;
        if (length > 0 && size_t(length) >= sizeof buffer) errno = ENAMETOOLONG;
    }
    const int reason = errno;
    close(link);
    errno = reason;
    if (length <= 0 || size_t(length) >= sizeof buffer) return false;
    text.assign(buffer, size_t(length));
    return true;
}

// Opens the folder `path` names (from the folder `start` when it is
// relative) by walking it one name at a time, as the kernel would, but
// following each link on the way itself: the rule of MayFollow applies to
// every one of them, each counts against `linksLeft`, and ".." after a link
// leads to the parent of where the link led. The folder comes back opened
// with O_PATH; -1 with the reason otherwise.
int OpenFolder(int start, const std::string& path, int& linksLeft, std::string& error) {
    std::vector<std::string> names;  // what is still to walk, the next name last
    const auto pushNames = [&names](const std::string& text) {
        std::vector<std::string> parts;
        for (size_t begin = 0; begin <= text.size();) {
            size_t slash = text.find('/', begin);
            if (slash == std::string::npos) slash = text.size();
            if (slash > begin) parts.push_back(text.substr(begin, slash - begin));
            begin = slash + 1;
        }
        names.insert(names.end(), parts.rbegin(), parts.rend());
    };
    const auto fail = [&error](int folder, const char* why, int reason) {
        if (folder >= 0) close(folder);
        error = why != nullptr ? why : Reason("Cannot create the file", reason);
        return -1;
    };
    int folder = path[0] == '/' ? open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                : openat(start, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return fail(-1, nullptr, errno);
    pushNames(path);
    while (!names.empty()) {
        const std::string name = names.back();
        names.pop_back();
        if (name == ".") continue;
        const int next = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next >= 0) {
            close(folder);
            folder = next;
            continue;
        }
        const int reason = errno;
        struct stat link;
        std::string text;
        // Anything but a link (a file, nothing at all) ends the walk with
        // the reason the open gave.
        if ((reason != ENOTDIR && reason != ELOOP) || !ReadLink(folder, name, link, text))
            return fail(folder, nullptr, reason);
        if (linksLeft-- == 0) return fail(folder, nullptr, ELOOP);
        if (!MayFollow(folder, link)) return fail(folder, "a link in a shared folder that belongs to another user", 0);
        if (text[0] == '/') {
            const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (root < 0) return fail(folder, nullptr, errno);
            close(folder);
            folder = root;
        }
        pushNames(text);
    }
    return folder;
}

// Follows `target` through any symbolic links, on the way and at its end,
// to the file a write should reach: `folder` is then open on that file's
// folder and `name` is its name there. `exists` tells whether that file is
// there; `info` describes it.
bool OpenTarget(const char* target, int& folder, std::string& name, bool& exists, struct stat& info,
                std::string& error) {
    int linksLeft = maxLinkDepth;
    folder = OpenFolder(AT_FDCWD, FolderPart(target), linksLeft, error);
    if (folder < 0) return false;
    name = NamePart(target);
    for (;;) {
        if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                error = Reason("Cannot create the file", errno);
                return false;
            }
            // A new file, or the missing target of a dangling link.
            exists = false;
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            exists = true;
            break;
        }
        if (linksLeft-- == 0) {
            error = Reason("Cannot create the file", ELOOP);
            return false;
        }
        struct stat link;
        std::string next;
        if (!ReadLink(folder, name, link, next)) {
            error = Reason("Cannot create the file", errno);
            return false;
        }
        if (!MayFollow(folder, link)) {
            error = "a link in a shared folder that belongs to another user";
            return false;
        }
        const int opened = OpenFolder(folder, FolderPart(next), linksLeft, error);
        if (opened < 0) return false;
        close(folder);
        folder = opened;
        name = NamePart(next);
    }
    // Opened for reading too where the folder allows it, so that the rename
    // can be flushed and the folder's leftovers listed.
    const int readable = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable >= 0) {
        close(folder);
        folder = readable;
    }
    return true;
}

// Makes a new hidden file in `folder` only this process can have opened;
// -1 with errno set when none can be made.
// held by the writer (a lock that tells a live writer's file from a
// leftover); -1 with errno set when none can be made.
int CreateTemporary(int folder, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[temporaryRandomLength];
        if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return -1;
        name = temporaryPrefix;
        for (unsigned char r : random) name += temporaryLetters[r % (sizeof temporaryLetters - 1)];
        const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) (void)flock(fd, LOCK_EX | LOCK_NB);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Whether `name` is one the writer gives its temporary files.
bool IsTemporaryName(const char* name) {
    const size_t prefix = std::strlen(temporaryPrefix);
    if (std::strncmp(name, temporaryPrefix, prefix) != 0 || std::strlen(name) != prefix + temporaryRandomLength)
        return false;
    for (const char* c = name + prefix; *c != '\0'; ++c)
        if (std::strchr(temporaryLetters, *c) == nullptr) return false;
    return true;
}

// Removes from `folder` the temporary files of saves killed outright
// (SIGKILL, a power cut), which no handler could remove: the user's own
// regular files of the writer's names, untouched for `leftoverAge` and held
// by no writer. What cannot be read or removed is passed over.
void RemoveLeftovers(int folder) {
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* entries = fdopendir(listing);
    if (entries == nullptr) {
        close(listing);
        return;
    }
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(entries)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        const int fd = openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            now - info.st_mtime >= leftoverAge && flock(fd, LOCK_EX | LOCK_NB) == 0)
            (void)unlinkat(folder, entry->d_name, 0);
        close(fd);
    }
    closedir(entries);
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
// would: its inode, owner, permissions and other names stay. Another
// in-place writer of the file goes first or waits (a signal while waiting
// ends the process with the file untouched); from then on every signal
// that can be held waits till the file is whole, so that only SIGKILL or a
// power cut can leave it cut short. The space is set aside first where the
// file system can, so that a full disk refuses before a byte changes.
bool WriteInPlace(SafeFileState& file, std::string& error) {
    const auto fail = [&error](int fd, int reason) {
        if (fd >= 0) close(fd);
        error = Reason("Cannot write the file", reason);
        return false;
    };
    struct stat staged;
    if (fstat(fileno(file.stream), &staged) != 0) return fail(-1, errno);
    const off_t size = staged.st_size;
    const int fd = openat(file.folder, file.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(-1, errno);
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Held from here, not from the first byte: setting the space aside may
    // already touch the file's times, and a file that shows a change must
    // end whole.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    const auto refuse = [&](int reason) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return fail(fd, reason);
    };
    // Past the file size limit the write would stop half way.
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(size) > limit.rlim_cur)
        return refuse(EFBIG);
    if (size > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && (errno == ENOSPC || errno == EDQUOT))
        return refuse(errno);

    int failure = 0;
    char buffer[1 << 16];
    off_t at = 0;
    size_t got;
    if (fseeko(file.stream, 0, SEEK_SET) != 0) failure = errno;
    while (failure == 0 && (got = std::fread(buffer, 1, sizeof buffer, file.stream)) > 0) {
        for (size_t done = 0; done < got;) {
            const ssize_t n = pwrite(fd, buffer + done, got - done, at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failure = n < 0 ? errno : EIO;
                break;
            }
            done += size_t(n);
            at += n;
        }
    }
    if (failure == 0 && (std::ferror(file.stream) || at != size)) failure = EIO;
    // Written over from the start, the old content's tail goes last.
    if (failure == 0 && ftruncate(fd, size) != 0) failure = errno;
    if (failure == 0 && fsync(fd) != 0) failure = errno;
    if (close(fd) != 0 && failure == 0) failure = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (failure != 0) return fail(-1, failure);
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
    RemoveLeftovers(file->folder);
    return true;
}

bool LocateTarget(const char* target, FileSpot& spot, std::string& error) {
    if (target == nullptr || *target == '\0') {
        error = "No file name given";
        return false;
    }
    int folder = -1;
    bool exists = false;
    struct stat info, place;
    if (!OpenTarget(target, folder, spot.name, exists, info, error)) return false;
    const bool placed = fstat(folder, &place) == 0;
    const int reason = errno;
    close(folder);
    if (!placed) {
        error = Reason("Cannot create the file", reason);
        return false;
    }
    spot.folderDevice = place.st_dev;
    spot.folderInode = place.st_ino;
    spot.exists = exists;
    spot.device = exists ? info.st_dev : 0;
    spot.inode = exists ? info.st_ino : 0;
    return true;
}

bool SameSpot(const FileSpot& a, const FileSpot& b) {
    if (a.exists && b.exists && a.device == b.device && a.inode == b.inode) return true;
    return a.folderDevice == b.folderDevice && a.folderInode == b.folderInode && a.name == b.name;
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

}  // namespace

void HandleUnlessIgnored(int signalNumber, const struct sigaction& action) {
    struct sigaction current;
    if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    sigaction(signalNumber, &action, nullptr);
}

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
