// SPDX-License-Identifier: MIT
// Copies of unsaved work: the folder they are kept in, their names, the
// listing, the pruning and the way one is brought back into a map folder.
//
// A copy is a ".map" file named by the time it was begun and the name of the
// map last loaded or saved, "2026-12-13T10-42-05-island1.map" (a second copy
// begun in the same second gets "-2" after the name). Every copy is written
// through the safe writer, so a copy is whole or absent, never cut short.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <vector>

#include "map/map_model.h"

// How many copies are kept: the newest; the rest go when a new copy begins.
// The largest map is about 460 KB as text, so at most some 9 MB.
constexpr size_t keptCopyCount = 20;

// <stateHome>/mapeditor/unsaved, or <home>/.local/state/mapeditor/unsaved
// when stateHome is unset or relative (as the XDG rules ask); empty when
// neither gives an absolute folder.
std::string UnsavedCopiesFolder(const char* stateHome, const char* home);

// The name of a copy begun at `when` (local time) of the map last loaded or
// saved as `mapName` (empty for none): a trailing ".map" goes, and only the
// characters a typed name can hold (a-z, 0-9, the full stop) are kept.
std::string UnsavedCopyName(const std::tm& when, const std::string& mapName);
// `name` in `folder`, or the first of name-2, name-3, ... that is free there.
std::string FreeCopyPath(const std::string& folder, const std::string& name);
// Whether a file name is a copy's, and the map name it records ("" for none).
bool IsUnsavedCopyName(const std::string& fileName, std::string* mapName = nullptr);

// Makes `folder` and the folders above it that are missing, each readable by
// the user alone; false with the reason when it cannot be made or is not the
// user's own (someone else's folder could read or replace the copies).
bool MakeCopiesFolder(const std::string& folder, std::string& error);

// Writes `map` as a copy at `path` (the folder made first), byte for byte as
// S would save it; false with the reason.
bool WriteUnsavedCopy(const Map& map, GridSize grid, const std::string& path, std::string& error);

struct UnsavedCopy {
    std::string fileName;  // within the folder
    std::string mapName;   // the map last loaded or saved, "" for none
    timespec modified;     // when its content was last written
    off_t bytes;
};

// The copies in `folder`, newest first (links, folders and other files are
// not copies). A missing folder holds none; false with the reason when the
// folder cannot be read.
bool ListUnsavedCopies(const std::string& folder, std::vector<UnsavedCopy>& copies, std::string& error);
// Removes all but the `keep` newest copies; `spare` (a file name) is never
// removed. False with the first reason a copy could not be removed.
bool PruneUnsavedCopies(const std::string& folder, size_t keep, const std::string& spare, std::string& error);

// The names a copy of `mapName` is brought back under, in order of choice:
// "<mapName>.recovered.map", then ".recovered2.map", ...; "recovered.map",
// "recovered2.map", ... without a map name. Each holds only a-z, 0-9 and
// full stops and at most 62 characters, so that L can load it.
std::string RecoveredName(const std::string& mapName, int attempt);
// Copies the copy at `copyPath` into `targetFolder` under the first
// recovered name that no file or link there has yet (never over one), and
// gives that name. False with the reason; nothing is left behind then.
bool RestoreUnsavedCopy(const std::string& copyPath, const std::string& mapName, const std::string& targetFolder,
                        std::string& restoredName, std::string& error);
