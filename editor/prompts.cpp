// SPDX-License-Identifier: MIT
#include "editor/prompts.h"

#include "editor/ending_signals.h"
#include "gfx/surface.h"

namespace {

// A prompt or a wait never ends by the keys alone: a signal ends the editor
// from here, the map's work kept (see ending_signals.h).
void EndOnSignal() {
    if (endingSignal != 0 && OnEndingSignal != nullptr) OnEndingSignal();
}

// The symbol's own value is what gets stored, so Shift and Caps Lock still
// give lower case and the keypad digits (outside 48..57) never count.
bool Accepted(SDLKey sym) {
    return (sym >= SDLK_0 && sym <= SDLK_9) || (sym >= SDLK_a && sym <= SDLK_z) || sym == SDLK_PERIOD;
}

}  // namespace

void ReadLine(SDL_Surface* dst, Font* font, int x, int y, char* text, size_t size) {
    // While shown the buffer holds the text, the caret and a zero byte.
    const size_t capacity = size >= 2 ? size - 2 : 0;
    size_t count = 0;
    bool done = false;
    FlipScreen(dst);
    while (true) {
        EndOnSignal();
        SDL_Event event;
        // Drained to the end even after Return: keys already queued still count.
        while (SDL_PollEvent(&event)) {
            if (event.type != SDL_KEYDOWN) continue;
            const SDLKey sym = event.key.keysym.sym;
            if (sym == SDLK_RETURN) {
                done = true;
            } else if (Accepted(sym) && count < capacity) {
                text[count++] = static_cast<char>(sym);
            }
        }

        char caretOnly[2] = {'|', '\0'};
        char* shown = caretOnly;
        if (size >= 2) {
            text[count] = '|';
            text[count + 1] = '\0';
            shown = text;
        }
        const int width = TextWidth(font, "%s", shown);
        ClearRect(dst, MakeRect(x, y, width, 16));
        PrintText(dst, font, x, y, "%s", shown);
        if (size >= 1) text[count] = '\0';
        FlipScreen(dst);

        if (done) return;
    }
}

void (*AfterWaitPass)() = nullptr;

namespace {

// Drains the whole queue pass after pass until a pass has seen an event
// that `ends` accepts.
template <class Ends>
void WaitFor(Ends ends) {
    bool seen = false;
    while (!seen) {
        EndOnSignal();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (ends(event)) seen = true;
        }
        if (AfterWaitPass != nullptr) AfterWaitPass();
    }
}

}  // namespace

void WaitForInput() {
    WaitFor([](const SDL_Event& e) { return e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN; });
}

void WaitForQuit() {
    WaitFor([](const SDL_Event& e) {
        return e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE);
    });
}
