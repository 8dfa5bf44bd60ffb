// SPDX-License-Identifier: MIT
// Text input in the panel and waits that block until the user acts.
#pragma once

#include <SDL.h>

#include <cstddef>

#include "gfx/font.h"

// Reads typed digits, lower-case letters and full stops into `text` (a buffer
// of `size` bytes, at most size - 2 characters) until Return, echoing them
// with a caret at (x, y).
void ReadLine(SDL_Surface* dst, Font* font, int x, int y, char* text, size_t size);
// Called, when set, after each pass of a wait has drained the event queue;
// a test uses it to hand the wait its next events.
extern void (*AfterWaitPass)();
// Until any key or mouse button is pressed.
void WaitForInput();
// Until a quit request or Escape.
void WaitForQuit();
