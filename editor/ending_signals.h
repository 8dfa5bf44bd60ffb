// SPDX-License-Identifier: MIT
// The signals that end the editor from any screen, keeping unsaved work:
// SIGTERM and SIGINT (a quit request, as SDL would make of them, but also
// during the intro, a prompt or a message, which drop quit requests) and
// SIGHUP (the terminal or the session went away).
#pragma once

#include <csignal>

#include "map/map_model.h"

// The ending signal that arrived, 0 while none has.
extern volatile std::sig_atomic_t endingSignal;

// Catches SIGTERM, SIGINT and SIGHUP, each unless it is ignored (nohup, a
// background job). Called before SDL starts, which then leaves them alone.
void CatchEndingSignals();

// What a wait or a prompt calls once endingSignal is set; the entry function
// points it at EndForSignal with the edited map. Null: the wait goes on.
extern void (*OnEndingSignal)();

// Ends the editor after an ending signal: keeps the unsaved work of `map`
// (null before the map exists), releases the artwork and the display, and
// ends with status 0 after SIGTERM or SIGINT, or by SIGHUP itself, as that
// signal has always ended the editor.
[[noreturn]] void EndForSignal(const Map* map);
