// SPDX-License-Identifier: MIT
#include "drawing/artwork_loading.h"

#include <SDL_image.h>

#include "artwork/artwork_files.h"
#include "gfx/surface.h"

// Null on failure, and `error` then names the file as it was asked for, followed by the reason
// SDL_image last reported.
SDL_Surface* LoadArtworkPicture(const char* dir, const std::string& name, std::string& error) {
    SDL_Surface* picture = LoadPicture(ArtworkPath(dir, name).c_str());
    if (picture == nullptr) error = "Unable to load " + name + ": " + IMG_GetError();
    return picture;
}

bool LoadTerrainTiles(const char* dir, SDL_Surface* tiles[terrainTileCount], std::string& error) {
    for (int i = 0; i < terrainTileCount; ++i) {
        tiles[i] = LoadArtworkPicture(dir, TerrainFile(i), error);
        // Stops at the first tile that fails to load. The tiles loaded before it stay in `tiles`,
        // and FreeTerrainTiles frees them later, since it skips null entries.
        if (tiles[i] == nullptr) return false;
        SetMagentaKey(tiles[i]);
    }
    return true;
}

void FreeTerrainTiles(SDL_Surface* tiles[terrainTileCount], MarkerCache& markers) {
    // The markers are freed first because cached markers are matched by their source tile's
    // address, and a tile loaded later could reuse that address.
    ReleaseMarkers(markers);
    for (int i = 0; i < terrainTileCount; ++i) {
        if (tiles[i] != nullptr) SDL_FreeSurface(tiles[i]);
        tiles[i] = nullptr;
    }
}
