// SPDX-License-Identifier: MIT
#include "tiled/tiled_pictures.h"

#include <cstring>

#include "artwork/artwork_files.h"
#include "artwork/colours.h"
#include "artwork/tiles.h"
#include "pictures/png_file.h"

namespace {

// Fills every slot of the composed picture before tiles are copied in, so blank looks and the
// empty slots after the last tile stay this colour.
constexpr uint8_t magenta[3] = {255, 0, 255};

// A ground look is picked by its height above lowestHeight, so look.level must lie in lowestHeight
// .. highestHeight. Any kind not named, the landing site included, gets the landing-site picture.
// The caller skips blank looks before asking.
const RgbPicture& PictureOf(const TileArtwork& artwork, const TileLook& look) {
    switch (look.kind) {
        case TileLookKind::Ground: return artwork.ground[look.level - lowestHeight];
        case TileLookKind::Border: return artwork.border;
        case TileLookKind::Territory: return artwork.territory;
        case TileLookKind::Grid: return artwork.grid;
        default: return artwork.landingSite;
    }
}

// Writes 3 bytes per pixel, so `pixels` must hold 3 * count bytes.
void FillMagenta(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) std::memcpy(pixels + 3 * i, magenta, 3);
}

// The artwork file of a tile look, as the editor names its terrain tiles.
std::string ArtworkTilePath(const std::string& assetDir, TileLookKind kind, int level) {
    // Only a ground look's file depends on `level`; the other kinds each have one fixed terrain
    // file and ignore it.
    int index = 0;
    switch (kind) {
        case TileLookKind::Ground: index = LevelIndex(level); break;
        case TileLookKind::Border: index = borderTile; break;
        case TileLookKind::Territory: index = territoryTile; break;
        case TileLookKind::Grid: index = gridTile; break;
        default: index = landingSiteTile; break;
    }
    return ArtworkPath(assetDir.c_str(), TerrainFile(index));
}

}  // namespace

bool ReadTileArtwork(const std::string& assetDir, TileArtwork& out, std::string& error) {
    auto read = [&](TileLookKind kind, int level, RgbPicture& picture) {
        const std::string path = ArtworkTilePath(assetDir, kind, level);
        // A picture of any other size fails the read with this reason. ComposeTilesetPicture
        // copies each tile row by row as tileWidth * 3 bytes and relies on this size.
        const PictureSizeCheck isATile = [&](uint32_t width, uint32_t height, std::string& why) {
            if (width == uint32_t(tileWidth) && height == uint32_t(tileHeight)) return true;
            why = "the tile is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, not 64 x 32";
            return false;
        };
        if (ReadRgbPng(path.c_str(), isATile, picture, error)) return true;
        // The reader's reason gets the file's path in front, so the caller can tell which of the
        // tiles failed.
        error = path + ": " + error;
        return false;
    };
    // Reads one ground picture per height, stored from lowestHeight up. The first file that fails
    // stops the whole read.
    for (int level = lowestHeight; level <= highestHeight; ++level) {
        if (!read(TileLookKind::Ground, level, out.ground[level - lowestHeight])) return false;
    }
    if (!read(TileLookKind::Border, 0, out.border) || !read(TileLookKind::Territory, 0, out.territory) ||
        !read(TileLookKind::Grid, 0, out.grid) || !read(TileLookKind::LandingSite, 0, out.landingSite))
        return false;
    // As the editor's: entries the table lacks stay black.
    int colours[playerColourCount][3] = {};
    // The table starts all zero, so any entry ReadPlayerColours leaves unset comes out black.
    ReadPlayerColours(assetDir.c_str(), colours);
    out.colours.clear();
    for (const auto& rgb : colours)
        out.colours.push_back({uint8_t(rgb[0] & 0xFF), uint8_t(rgb[1] & 0xFF), uint8_t(rgb[2] & 0xFF)});
    // The grey goes after the table's entries, so an owner numbered playerColourCount picks it.
    out.colours.push_back({unknownOwnerGrey, unknownOwnerGrey, unknownOwnerGrey});
    return true;
}

std::vector<uint8_t> ComposeTilesetPicture(const TilesetPicture& picture, const TileArtwork& artwork, int& width,
                                           int& height) {
    const int count = int(picture.tiles.size());
    const int columns = picture.columns > 0 ? picture.columns : 1;
    width = columns * tileWidth;
    // Rows round up. For example, 5 tiles in 2 columns give 128 x 96 pixels, and the sixth slot
    // stays magenta.
    height = (count + columns - 1) / columns * tileHeight;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    FillMagenta(pixels.data(), size_t(width) * size_t(height));
    for (int t = 0; t < count; ++t) {
        const TileLook& look = picture.tiles[size_t(t)];
        if (look.kind == TileLookKind::Blank) continue;
        const RgbPicture& tile = PictureOf(artwork, look);
        const bool recolour = look.kind == TileLookKind::Territory || look.kind == TileLookKind::LandingSite;
        // at() throws std::out_of_range when a look's colour is past the table and its trailing
        // grey.
        const uint8_t* colour = recolour ? artwork.colours.at(size_t(look.colour)).data() : nullptr;
        // Tile t sits in column t % columns of row t / columns. For example, t = 3 with 2 columns
        // starts at left 64, top 32.
        const int left = t % columns * tileWidth;
        const int top = t / columns * tileHeight;
        for (int y = 0; y < tileHeight; ++y) {
            const uint8_t* from = tile.pixels.data() + size_t(y) * tileWidth * 3;
            uint8_t* to = pixels.data() + (size_t(top + y) * size_t(width) + size_t(left)) * 3;
            std::memcpy(to, from, size_t(tileWidth) * 3);
            if (!recolour) continue;
            // Exactly the marker's pixels take the player's colour, as the editor's ReplaceColour does.
            for (int x = 0; x < tileWidth; ++x) {
                if (std::memcmp(to + 3 * x, markerRgb, 3) == 0) std::memcpy(to + 3 * x, colour, 3);
            }
        }
    }
    return pixels;
}

bool WriteTilesetPicture(const TilesetPicture& picture, const TileArtwork& artwork, const std::string& fileName,
                         std::string& error, PngCompression compression) {
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = ComposeTilesetPicture(picture, artwork, width, height);
    PngFile png = CreatePng(fileName.c_str(), width, height, error, PngPixels::Rgb, compression);
    // Rows are written only to a file that was created, and the file is committed only after every
    // row is written. Each failure returns false with its reason.
    return png && png.WriteRows(pixels.data(), height, size_t(width) * 3, error) && png.Commit(error);
}
