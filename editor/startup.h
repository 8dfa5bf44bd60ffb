// Start-up and shutdown of the editor: SDL, the video mode and the artwork.
#pragma once

// Starts SDL, sets the video mode and loads every asset; on a failure prints
// one line saying why, releases what was loaded and ends with status 1.
void InitEditor();
// False (after printing why) when a picture cannot be loaded.
bool LoadArtwork();
void LoadPlayerColours();
void FreeArtwork();
