// SPDX-License-Identifier: MIT
#include "editor/ending_signals.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "editor/editor_state.h"
#include "editor/startup.h"
#include "editor/unsaved_work.h"
#include "files/safe_file.h"
#include "gfx/surface.h"

// The handler writes this and the main code reads it, so it has the volatile sig_atomic_t type
// that a signal handler may write.
volatile std::sig_atomic_t endingSignal = 0;
void (*OnEndingSignal)() = nullptr;

namespace {

// The handler only records which signal arrived. Freeing surfaces and saving work happen later, in
// EndForSignal, outside the handler.
void NoteSignal(int signalNumber) { endingSignal = signalNumber; }

}  // namespace

void CatchEndingSignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = NoteSignal;
    // With SA_RESTART, a call that the signal interrupts is resumed instead of failing. The waits
    // notice the signal through endingSignal.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) HandleUnlessIgnored(signalNumber, action);
}

void EndForSignal(const Map* map) {
    // The signal number is read once, before the cleanup runs.
    const int signalNumber = endingSignal;
    if (map != nullptr) KeepUnsavedWork(*map);
    FreeArtwork();
    if (introImage != nullptr) SDL_FreeSurface(introImage);
    introImage = nullptr;
    // The display goes back to its own mode before the process ends.
    StopVideo();
    if (signalNumber == SIGHUP) {
        // SIGHUP is restored to its default action and raised again, so the process ends by that
        // signal. The exit status after it is used only if raise returns.
        std::signal(SIGHUP, SIG_DFL);
        std::raise(SIGHUP);
    }
    std::exit(signalNumber == SIGHUP ? 128 + SIGHUP : 0);
}
