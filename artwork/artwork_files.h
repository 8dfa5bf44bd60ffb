// SPDX-License-Identifier: MIT
// The editor's artwork as files: their names within the artwork folder,
// shared by the programs that read them and the generator that writes them.
// Uses nothing else of the project.
#pragma once

#include <string>
#include <vector>

constexpr const char* introFile = "intro.png";
constexpr const char* guiFile = "GUI.png";
constexpr const char* posrectFile = "posrect.png";
constexpr const char* terrainFolder = "terrain";
constexpr const char* playerColoursFile = "PColors.txt";
constexpr const char* fontFolder = "font";
// The font's files in its folder: the sheet size, the coverage, the advances.
constexpr const char* fontIniFile = "font.ini";
constexpr const char* fontRawFile = "font.raw";
constexpr const char* fontDatFile = "font.dat";

// "terrain/<index>.png".
std::string TerrainFile(int index);
// A file of the artwork folder `dir`; the working directory's (".") are
// named as they are, so messages name them as the user knows them.
std::string ArtworkPath(const char* dir, const std::string& name);
// Every file the editor reads at start, named within its artwork folder.
std::vector<std::string> ArtworkFileNames();
// Whether `name` is one of those files of the folder `dir` by its name (in
// the working directory) or leads, through links, to the same file as one.
bool IsArtworkFile(const char* name, const char* dir);
