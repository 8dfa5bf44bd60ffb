// Start-up and shutdown of the editor: SDL, the video mode and the artwork.
#pragma once

#include <string>

// Starts SDL, sets the video mode and loads every asset; on a failure prints
// one line saying why, releases what was loaded and ends with status 1.
void InitEditor();
// Loads every picture from the current folder; false with the line to show
// ("Unable to load <file>: <reason>") when one cannot be loaded.
bool LoadArtwork(std::string& error);
void LoadPlayerColours();
void FreeArtwork();
