// SPDX-License-Identifier: MIT
// Thin layer for loading artwork and putting it on the screen.
#pragma once

#include <SDL.h>

#include <string>

// The 800 x 600 video surface; owned by SDL, set once at start-up.
extern SDL_Surface* screen;
// Shows what was drawn on a screen: SDL_Flip unless a test replaces it, so
// every flip of the programs goes through here.
extern int (*FlipScreen)(SDL_Surface*);

// Starts SDL's video and sets `screen` to a width x height x depth mode with
// `flags`; false with the line to show ("Unable to init SDL: ..." or
// "Unable to set 800x600 video: ...") when either fails, SDL then shut
// down again. Unless SDL_VIDEODRIVER asks for it, a text-mode driver
// (caca, aalib: SDL's fallback where no display is) counts as a failed mode.
bool StartVideo(int width, int height, int depth, Uint32 flags, std::string& error);

// Shuts SDL down again after StartVideo; `screen` is then null.
void StopVideo();

// Each value keeps its low 16 bits (x, y signed; w, h unsigned).
SDL_Rect MakeRect(int x, int y, int w, int h);
// The picture in the display format, or null when loading or converting fails.
SDL_Surface* LoadPicture(const char* fileName);
// Makes the artwork's key colour, magenta (255, 0, 255), transparent in every
// later blit of s, run-length encoded: from its first blit on, s must be
// locked (SDL_MUSTLOCK) for direct pixel access.
void SetMagentaKey(SDL_Surface* s);
// Both clears write pixel value 0.
void ClearSurface(SDL_Surface* s);
void ClearRect(SDL_Surface* s, SDL_Rect r);
// Blits the whole of src onto the screen with its corner at (x, y).
void BlitAt(SDL_Surface* src, int x, int y);
// The same onto any surface.
void BlitOnto(SDL_Surface* dst, SDL_Surface* src, int x, int y);
// Blits the w x h part of src at (srcX, srcY) onto the screen at (x, y).
void BlitPart(SDL_Surface* src, int x, int y, int w, int h, int srcX, int srcY);
// The same onto any surface.
void BlitRegion(SDL_Surface* dst, SDL_Surface* src, int x, int y, int w, int h, int srcX, int srcY);
// Bracket direct pixel access to the screen; no-ops when it needs no lock.
void LockScreen();
void UnlockScreen();
// An empty software surface with RGBA byte order; null when SDL fails.
SDL_Surface* CreateRGBASurface(int w, int h, int depth);
