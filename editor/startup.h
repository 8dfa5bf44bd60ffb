// SPDX-License-Identifier: MIT
// Start-up and shutdown of the editor: SDL, the video mode and the artwork.
#pragma once

#include <SDL.h>

#include <string>

#include "editor/editor_state.h"
#include "gfx/font.h"

// Starts SDL's video in the editor's 800 x 600 x 32 mode with `flags`;
// false with the line to show when it cannot (see gfx/surface.h).
bool StartVideo(Uint32 flags, std::string& error);
// Starts SDL, sets the video mode and loads every asset from the working
// directory; on a failure prints one line saying why, releases what was
// loaded and ends with status 1.
void InitEditor();
void FillBrushNames();
// Loads every picture from the folder `dir` ("." for the working
// directory); false with the line to show ("Unable to load <file>:
// <reason>", the file named within the folder) when one cannot be loaded.
bool LoadArtwork(const char* dir, std::string& error);
// The player colours from `dir`/PColors.txt into playerColours; what cannot
// be read stays as it was (black at start).
void LoadPlayerColours(const char* dir);
// The font from `dir`/font; null with the line to show when it cannot be loaded.
Font* LoadEditorFont(const char* dir, std::string& error);
// Releases the tiles, the GUI pictures, the recoloured markers and the font.
void FreeArtwork();
// Whether `name`, in the working directory, names a file the editor reads at
// start, or leads (through links) to the same file as one of them.
bool IsEditorArtwork(const char* name);
