// SPDX-License-Identifier: MIT
#include "editor/recover_command.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "map/map_file.h"
#include "map/unsaved_copies.h"

namespace {

// Only whole seconds are shown, in local time. The 19 characters of the format fit in 32 bytes.
std::string ShownTime(const timespec& when) {
    std::tm local{};
    localtime_r(&when.tv_sec, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string ShownName(const UnsavedCopy& copy) { return copy.mapName.empty() ? "(a new map)" : copy.mapName; }

// "64x64, 32 players", or why the copy cannot be read.
std::string ShownContent(const std::string& path) {
    SizedMap map;
    std::string error;
    // A copy that cannot be read is described with the reason rather than failing, so one bad file
    // does not stop the listing.
    if (!ReadMapFile(path.c_str(), FileKinds::RegularOnly, map, error)) return "(cannot be read: " + error + ")";
    const int players = map.map.playerCount;
    return std::to_string(map.grid.width) + "x" + std::to_string(map.grid.height) + ", " + std::to_string(players) +
           (players == 1 ? " player" : " players");
}

// Prefixes "mapeditor: " on stderr and hands the status back, so callers can return it directly.
int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "mapeditor: %s\n", message.c_str());
    return status;
}

// Numbers are the index plus one: the same numbers that Restore takes. An empty folder still ends
// with status 0.
int List(const std::string& folder, const std::vector<UnsavedCopy>& copies) {
    if (copies.empty()) {
        std::printf("No unsaved changes are kept (in %s).\n", folder.c_str());
        return 0;
    }
    std::printf("Unsaved changes kept in %s, newest first:\n", folder.c_str());
    for (size_t i = 0; i < copies.size(); ++i) {
        std::printf("%3zu  %s  %-20s  %s\n", i + 1, ShownTime(copies[i].modified).c_str(),
                    ShownContent(folder + "/" + copies[i].fileName).c_str(), ShownName(copies[i]).c_str());
    }
    std::printf("mapeditor --recover N copies number N into the map folder.\n");
    return 0;
}

int Restore(const std::string& folder, const std::vector<UnsavedCopy>& copies, const char* number) {
    char* end = nullptr;
    const long n = std::strtol(number, &end, 10);
    // The first-character test rejects the empty string, leading spaces and signs, all of which
    // strtol would skip or accept. The end test rejects trailing text. So "+2", " 2" and "2x" all
    // give status 2, and "0" fails n < 1.
    if (*number < '0' || *number > '9' || *end != '\0' || n < 1) {
        return Fail(std::string("--recover takes the number of a copy, not ") + number, 2);
    }
    // The argument is checked first, so a malformed number gives status 2 even when nothing is
    // kept.
    if (copies.empty()) return Fail("no unsaved changes are kept (in " + folder + ")", 1);
    if (size_t(n) > copies.size()) {
        return Fail("there is no copy " + std::to_string(n) + ": mapeditor --recover lists " +
                        std::to_string(copies.size()),
                    1);
    }
    const UnsavedCopy& copy = copies[size_t(n) - 1];
    char here[4096];
    // The working directory is the destination. A path that does not fit in 4096 bytes counts as a
    // failure.
    if (getcwd(here, sizeof here) == nullptr) return Fail("cannot tell the map folder", 1);
    std::string name, error;
    // On success, `name` holds the file name chosen in the working directory, which is printed for
    // loading with L.
    if (!RestoreUnsavedCopy(folder + "/" + copy.fileName, copy.mapName, here, name, error)) {
        return Fail("cannot copy " + copy.fileName + " into " + here + ": " + error, 1);
    }
    std::printf("Copied the changes of %s (%s) to %s/%s: load it with L as %s\n", ShownTime(copy.modified).c_str(),
                ShownName(copy).c_str(), here, name.c_str(), name.c_str());
    return 0;
}

}  // namespace

std::string EditorCopiesFolder() { return UnsavedCopiesFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

int RunRecoverCommand(int argc, char** args) {
    // argc counts only the words after "--recover": 0 lists the copies, and 1 restores one.
    if (argc > 1) return Fail("--recover takes at most one number", 2);
    const std::string folder = EditorCopiesFolder();
    if (folder.empty()) return Fail("no folder for unsaved changes: neither XDG_STATE_HOME nor HOME is set", 1);
    std::vector<UnsavedCopy> copies;
    std::string error;
    if (!ListUnsavedCopies(folder, copies, error)) return Fail(error, 1);
    // The listing is read before either action, so restoring numbers copies exactly as a listing
    // made now would.
    return argc == 0 ? List(folder, copies) : Restore(folder, copies, args[0]);
}
