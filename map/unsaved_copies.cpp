// SPDX-License-Identifier: MIT
#include "map/unsaved_copies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/safe_file.h"
#include "map/map_file.h"

namespace {

// "2026-12-13T10-42-05": what strftime makes of "%Y-%m-%dT%H-%M-%S".
constexpr size_t timeLength = 19;
// Each 'd' stands for one digit, and every other character must appear exactly as it is;
// IsUnsavedCopyName checks the first timeLength characters of a file name against it.
constexpr const char* timePattern = "dddd-dd-ddTdd-dd-dd";
constexpr const char* mapExtension = ".map";
// What L and S can type at most.
constexpr size_t typedNameLimit = 62;

// Upper-case letters are not kept, so TypedPart turns "Island 2" into "sland2".
bool IsTypedChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'; }

// The size test comes first, so the offset text.size() - end.size() cannot wrap below zero.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// An empty text is refused, so a copy name whose "_" has no digits after it is not taken for a
// numbered one.
bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only what a typed name can hold: the map name goes into file names the
// user may have to type, and can then never hold a slash.
std::string TypedPart(const std::string& name) {
    // Characters outside the typed set are dropped, not replaced, so the result may be shorter
    // than the name, or empty.
    std::string kept;
    for (char c : name) {
        if (IsTypedChar(c)) kept += c;
    }
    return kept;
}

// lstat does not follow links, so a dangling link counts as present. Any failure other than ENOENT
// also counts as present, so a name that cannot be checked is never picked.
bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Orders copies newest first by modification time, comparing seconds and then nanoseconds. Equal
// times fall back to the file name in reverse order, so the same folder always sorts the same way.
bool Newer(const UnsavedCopy& a, const UnsavedCopy& b) {
    if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
    if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec > b.modified.tv_nsec;
    return a.fileName > b.fileName;
}

// Appends to `text` in 64 KiB reads until fread gives nothing, and reports a read error as EIO.
// Only regular files are opened, so a pipe or device placed in the folder is refused rather than
// read.
bool ReadWhole(const std::string& path, std::string& text, std::string& error) {
    FILE* file = OpenForReading(path.c_str(), FileKinds::RegularOnly, error);
    if (file == nullptr) return false;
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) error = Reason("Cannot read the file", EIO);
    return !failed;
}

}  // namespace

// Only absolute folders count: a stateHome of "state" is passed over in favour of home. With
// neither absolute, the empty result makes MakeCopiesFolder report that there is no folder.
std::string UnsavedCopiesFolder(const char* stateHome, const char* home) {
    if (stateHome != nullptr && stateHome[0] == '/') return std::string(stateHome) + "/mapeditor/unsaved";
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/mapeditor/unsaved";
    return "";
}

// strftime gives the length without the terminating null, and any length but 19 (a year of more
// than four digits, say) yields an empty name. For mapName "island2.map" the ".map" goes, and the
// name becomes the stamp, then "-island2", then ".map". A name with no typed character left gets
// no dash.
std::string UnsavedCopyName(const std::tm& when, const std::string& mapName) {
    char stamp[32];
    if (std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &when) != timeLength) return "";
    std::string name = EndsWith(mapName, mapExtension) ? mapName.substr(0, mapName.size() - 4) : mapName;
    name = TypedPart(name).substr(0, typedNameLimit);
    return std::string(stamp) + (name.empty() ? "" : "-" + name) + mapExtension;
}

// The stem is the name less its four-character ".map". Counts from 2 to 999 are tried in turn; if
// every one is taken, the path ending in _999 is returned.
std::string FreeCopyPath(const std::string& folder, const std::string& name) {
    std::string path = folder + "/" + name;
    const std::string stem = name.substr(0, name.size() - std::strlen(mapExtension));
    // '_' never occurs in a map name or in the time, so the count reads back unambiguously.
    for (int count = 2; Exists(path) && count < 1000; ++count) {
        path = folder + "/" + stem + "_" + std::to_string(count) + mapExtension;
    }
    return path;
}

// The time must be followed by nothing, or by "-" and a typed map name, then an optional "_" with
// digits, then ".map". With T as the time part, "T-island2_3.map" records "island2" and "T_4.map"
// records "", while "T-.map" and "T-Island.map" are refused.
bool IsUnsavedCopyName(const std::string& fileName, std::string* mapName) {
    if (fileName.size() < timeLength + 4 || !EndsWith(fileName, mapExtension)) return false;
    for (size_t i = 0; i < timeLength; ++i) {
        const bool digit = fileName[i] >= '0' && fileName[i] <= '9';
        if (timePattern[i] == 'd' ? !digit : fileName[i] != timePattern[i]) return false;
    }
    std::string rest = fileName.substr(timeLength, fileName.size() - timeLength - 4);
    const size_t count = rest.rfind('_');
    if (count != std::string::npos) {
        if (!AllDigits(rest.substr(count + 1))) return false;
        rest.erase(count);
    }
    std::string name;
    if (!rest.empty()) {
        if (rest[0] != '-' || rest.size() == 1) return false;
        name = rest.substr(1);
        if (!std::all_of(name.begin(), name.end(), IsTypedChar)) return false;
    }
    if (mapName != nullptr) *mapName = name;
    return true;
}

// Makes every prefix of the path in turn: "/a", "/a/b", then "/a/b/c" for "/a/b/c", each with mode
// 0700 as narrowed by the umask. EEXIST is accepted at every step, so the closing stat decides
// whether the last one is a folder. Only that last folder's owner is compared with the effective
// user.
bool MakeCopiesFolder(const std::string& folder, std::string& error) {
    if (folder.empty() || folder[0] != '/') {
        error = "no folder for them (neither XDG_STATE_HOME nor HOME is set)";
        return false;
    }
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = Reason(("cannot make the folder " + part).c_str(), errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    struct stat info;
    const int failure = stat(folder.c_str(), &info) != 0 ? errno : S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    if (failure != 0) {
        error = Reason(("cannot make the folder " + folder).c_str(), failure);
        return false;
    }
    if (info.st_uid != geteuid()) {
        error = "the folder " + folder + " belongs to another user";
        return false;
    }
    return true;
}

// The folder is everything before the last slash, and it is made or checked before each write;
// writing the map itself is left to WriteMapFile.
bool WriteUnsavedCopy(const Map& map, GridSize grid, const std::string& path, std::string& error) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || !MakeCopiesFolder(path.substr(0, slash), error)) {
        if (slash == std::string::npos) error = "no folder for them";
        return false;
    }
    return WriteMapFile(map, grid, path.c_str(), error);
}

// The list is emptied first, so an unreadable or missing folder leaves it empty. "." and ".." fail
// the name check before any stat, and fstatat with AT_SYMLINK_NOFOLLOW keeps a link to a copy out
// of the list.
bool ListUnsavedCopies(const std::string& folder, std::vector<UnsavedCopy>& copies, std::string& error) {
    copies.clear();
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        if (errno == ENOENT) return true;
        error = Reason(("cannot read the folder " + folder).c_str(), errno);
        return false;
    }
    while (const dirent* entry = readdir(dir)) {
        UnsavedCopy copy;
        copy.fileName = entry->d_name;
        if (!IsUnsavedCopyName(copy.fileName, &copy.mapName)) continue;
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        copy.modified = info.st_mtim;
        copy.bytes = info.st_size;
        copies.push_back(copy);
    }
    closedir(dir);
    std::sort(copies.begin(), copies.end(), Newer);
    return true;
}

// The list is newest first, so indexes from `keep` on are the older copies. `spare` stays without
// shifting which of the others go. Removal goes on after a failure, only the first reason is kept,
// and a copy already gone counts as removed. With keep 0, everything but `spare` goes.
bool PruneUnsavedCopies(const std::string& folder, size_t keep, const std::string& spare, std::string& error) {
    std::vector<UnsavedCopy> copies;
    if (!ListUnsavedCopies(folder, copies, error)) return false;
    bool removedAll = true;
    for (size_t i = keep; i < copies.size(); ++i) {
        if (copies[i].fileName == spare) continue;
        const std::string path = folder + "/" + copies[i].fileName;
        if (unlink(path.c_str()) != 0 && errno != ENOENT && removedAll) {
            error = Reason(("cannot remove the old copy " + path).c_str(), errno);
            removedAll = false;
        }
    }
    return removedAll;
}

// Leading full stops are stripped after filtering, and the base is cut so the whole name stays
// within typedNameLimit. With "recovered.map" (13 characters), the base keeps at most 48, and 48 +
// 1 + 13 = 62. Attempt 1 and anything below it share the plain "recovered".
std::string RecoveredName(const std::string& mapName, int attempt) {
    const std::string suffix = (attempt <= 1 ? std::string("recovered") : "recovered" + std::to_string(attempt)) +
                               mapExtension;
    std::string base = TypedPart(mapName);
    // No hidden file: the name would not show in a plain listing.
    base.erase(0, base.find_first_not_of('.'));
    if (base.empty()) return suffix;
    base = base.substr(0, typedNameLimit - suffix.size() - 1);
    return base + "." + suffix;
}

// Parses the copy before touching the target folder, so a copy the editor could not load is
// refused with nothing made. The name is then reserved with O_CREAT | O_EXCL at each candidate
// until one is free. The content goes in through WriteFileSafely, which replaces the empty
// reserved file.
bool RestoreUnsavedCopy(const std::string& copyPath, const std::string& mapName, const std::string& targetFolder,
                        std::string& restoredName, std::string& error) {
    std::string text;
    if (!ReadWhole(copyPath, text, error)) return false;
    SizedMap parsed;
    if (!ParseMapText(text.data(), text.size(), parsed, error)) {
        error = "not a map the editor can load: " + error;
        return false;
    }
    const int folder = open(targetFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        error = Reason(("cannot open the folder " + targetFolder).c_str(), errno);
        return false;
    }
    // The name is taken by creating it, so no file that appears meanwhile is
    // ever written over; the safe writer then puts the content in its place.
    std::string name;
    // Starting at -1 makes the loop run at least once. It ends on the first free name, on any
    // error but EEXIST, or after attempt 999.
    int created = -1;
    for (int attempt = 1; created < 0 && attempt < 1000; ++attempt) {
        name = RecoveredName(mapName, attempt);
        created = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (created < 0 && errno != EEXIST) break;
    }
    if (created < 0) {
        error = Reason(("cannot create " + name).c_str(), errno);
        close(folder);
        return false;
    }
    // The empty file only holds the name; its descriptor is not needed for the writing.
    close(created);
    if (!WriteFileSafely((targetFolder + "/" + name).c_str(), text, error)) {
        // The reserved empty file is removed, so a failed restore leaves no name behind in the
        // folder.
        unlinkat(folder, name.c_str(), 0);
        close(folder);
        return false;
    }
    close(folder);
    restoredName = name;
    return true;
}
