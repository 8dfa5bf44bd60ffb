// SPDX-License-Identifier: MIT
// The editor's unsaved work: the map differs from what was last loaded,
// saved or made. While it does, a copy of it is kept (map/unsaved_copies.h):
// refreshed in the background at most once a minute, and written when the
// editor ends, so that neither a quit nor a crash loses more than a minute.
#pragma once

#include <SDL.h>

#include <string>

#include "map/map_model.h"

// The least time between two refreshes of the copy, in milliseconds.
constexpr Uint32 copyRefreshInterval = 60 * 1000;

// Where the copies go ("" for nowhere: said once a copy is needed) and, when
// not empty, a file that gets the path of the latest copy written (emptied
// when the editor ends with nothing unsaved), for the launcher to report.
// Starts afresh, with the first refresh interval.
void SetUnsavedCopies(const std::string& folder, const std::string& notePath);
// The map as it was just loaded or saved as `name`, or made (null name):
// nothing is unsaved from now on, and the next copy is a new one.
void MarkWorkSaved(const Map& map, const char* name);
// Whether the map's content differs from what was last loaded, saved or
// made; a cell changed and changed back is not a change.
bool HasUnsavedWork(const Map& map);

// A clock in milliseconds: SDL_GetTicks, unless a test replaces it.
extern Uint32 (*ReadTicks)();
// Once a pass of the main loop: when the interval has passed and the map
// differs both from its saved state and from the last copy, starts writing
// a copy in the background; the pass only pays for a copy of the cells.
void RefreshUnsavedCopy(const Map& map);
// At the end: waits for a refresh under way, then writes the copy when the
// map differs from it. True when the unsaved work is kept; a failure is
// reported on standard error and never stops the editor from ending.
bool KeepUnsavedWork(const Map& map);
// Waits for a refresh under way, if any.
void WaitForCopy();
