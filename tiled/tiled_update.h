// SPDX-License-Identifier: MIT
// An earlier export, TMX or TMJ, perhaps edited in Tiled since, refreshed
// from the map: what the export owns is replaced, every other byte of the
// file kept.
#pragma once

#include <string>
#include <vector>

#include "tiled/tiled_mapping.h"

// The text of `oldText` (a map in `format` made by MakeTiledExport, then
// perhaps edited in Tiled) with `exported`'s tilesets, its layers' data (the
// hidden heights layer's too) and its map properties (format, players, size)
// put in place of the old ones; a TMJ layer's data becomes a list of
// numbers, its encoding "csv". Everything else stays as the file has it:
// other layers, groups and tilesets, object layers, properties, layer order
// and attributes (visibility, opacity, tint, offsets), Tiled's editor
// settings. Our tilesets keep their first gids, so that tiles of tilesets
// the user added keep theirs. False with a one-line reason naming what
// differs: the file is no export of ours (format property, a tileset or a
// layer missing or doubled, another orientation), its grid is not the
// map's, or a tileset of ours no longer fits before the next one.
// `oldImages` gets the pictures our tilesets named in the old file, as it
// names them.
bool UpdateTiledText(const std::string& oldText, TiledFormat format, TiledExport exported, std::string& newText,
                     std::vector<std::string>& oldImages, std::string& error);
