// SPDX-License-Identifier: MIT
// A Tiled export written out, as `mapeditor-tool tiled export` does it:
// the tileset pictures beside the map, then the map.
#pragma once

#include <string>

#include "pictures/png_file.h"
#include "tiled/tiled_map.h"
#include "tiled/tiled_mapping.h"
#include "tiled/tiled_pictures.h"

// Writes `exported` (made by MakeTiledExport with the stem of `outName`,
// which ends in .tmx or .tmj) as `outName` in `format`, its pictures first:
// the map never names a picture that is not there. An existing file under a
// picture's name is replaced only when an earlier export under the same
// stem, as TMX or TMJ (they share their pictures), names it: anything else
// there is someone else's, and nothing is written. False with
// "<file>: <reason>".
bool WriteTiledExport(const TiledExport& exported, const TileArtwork& artwork, const std::string& outName,
                      TiledFormat format, PngCompression compression, std::string& error);

// Refreshes `outName` (TMX or TMJ, as `format` says), an earlier export
// perhaps edited in Tiled, from `exported` (see UpdateTiledText): the
// pictures rewritten, the file's own layers, tilesets and settings kept.
// False with "<file>: <reason>"; `refused` tells a file that cannot be
// read or updated (nothing then written) from a failed write.
bool UpdateTiledExport(const TiledExport& exported, const TileArtwork& artwork, const std::string& outName,
                       TiledFormat format, PngCompression compression, bool& refused, std::string& error);
