// SPDX-License-Identifier: MIT
// Single-pixel access and images derived pixel by pixel.
#pragma once

#include <SDL.h>

// No bounds check, no locking: the caller locks when SDL_MUSTLOCK holds.
// Unsupported pixel sizes read 0 and write nothing.
Uint32 ReadPixel(SDL_Surface* s, int x, int y);
void WritePixel(SDL_Surface* s, int x, int y, Uint32 value);
// A display-format copy of src with every marker-coloured pixel set to
// `colour`; null when the copy cannot be made. src is not changed.
SDL_Surface* ReplaceColour(SDL_Surface* src, Uint32 colour);
// Splits the pixels of value `key` out of src into a half-transparent black
// shadow (returned; null when the copy cannot be made); they become
// transparent in src.
SDL_Surface* MakeShadow(SDL_Surface* src, Uint32 key);
// Draws the image over the shadow of its cyan pixels onto the screen, flips
// it and returns the screen.
SDL_Surface* DrawWithShadow(SDL_Surface* image);
