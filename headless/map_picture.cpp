// SPDX-License-Identifier: MIT
#include "headless/map_picture.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "drawing/minimap.h"
#include "drawing/view_geometry.h"
#include "gfx/pixels.h"
#include "gfx/surface.h"

namespace {

// The picture is drawn through windows as big as the editor's view: the
// editor's drawing walks only the view's columns and rows.
constexpr int windowColumns = viewColumns;
constexpr int windowWidth = windowColumns * columnStep;  // 768 pixels
// Each window is drawn from a small map cut out of the real one, with two
// spare columns and up to two spare rows before it: grid positions are
// 16-bit, and columns past 32767 of the widest maps have no position. The
// cut starts on an even column and row, so every cell keeps its place in the
// diamond pattern. It ends with the last column or row the window shows.
constexpr int sliceMargin = 2;
constexpr int sliceRows = viewRows + sliceMargin;
// The rows a window draws whole: every row of a view's tiles but the last's.
constexpr int windowRows = viewRows * rowStep;  // 384 pixels
// A band's rows are held in memory at once: up to this many pixels, so that
// the wider the map, the thinner the band, down to a single pixel row.
constexpr size_t bandPixels = size_t(1) << 22;  // 12 MB of RGB

// An SDL surface freed when it goes out of scope.
struct OwnedSurface {
    SDL_Surface* surface;
    ~OwnedSurface() {
        if (surface != nullptr) SDL_FreeSurface(surface);
    }
};

// A surface like the display's, so the artwork blits onto it unconverted.
SDL_Surface* CreateDisplayLikeSurface(int width, int height) {
    const SDL_PixelFormat* format = SDL_GetVideoSurface()->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, format->BitsPerPixel, format->Rmask,
                                format->Gmask, format->Bmask, format->Amask);
}

// Fills `slice` with columns x rows cells of `map` from (firstColumn,
// firstRow) on, wrapping round horizontally; all four must be even.
GridSize CutSlice(const SizedMap& map, int firstColumn, int firstRow, int columns, int rows, Map& slice) {
    const GridSize whole = map.grid;
    const GridSize grid{uint16_t(columns), uint16_t(rows)};
    slice.playerCount = map.map.playerCount;
    slice.cells.assign(size_t(columns) * size_t(rows / 2), Cell());
    for (int r = 0; r < rows; ++r) {
        for (int s = r & 1; s < columns; s += 2) {
            slice.cells[CellIndexAt(grid, s, r)] =
                map.map.cells[CellIndexAt(whole, WrapColumn(firstColumn + s, whole.width), firstRow + r)];
        }
    }
    return grid;
}

// Draws onto `target` what the editor's view shows with its top-left at grid
// position (left, top) of `map`, no cursor anywhere, as far as `columns`
// columns from `left` on; only target's clip rectangle is touched.
void DrawWindow(const SizedMap& map, const MapArtwork& art, int left, int top, int columns, bool grid, Map& slice,
                SDL_Surface* target) {
    // Row -1 is the border row, which the cut must keep in place.
    const int firstRow = top == 0 ? 0 : (top - 1) & ~1;
    const int rows = std::min(int(map.grid.height) - firstRow, sliceRows);
    const GridSize sliceGrid = CutSlice(map, left - sliceMargin, firstRow, columns + sliceMargin, rows, slice);
    ClearSurface(target);
    DrawMapView(slice, sliceGrid, MapView{sliceMargin, top - firstRow, noCell, grid}, art, target);
}

// Copies width x height pixels of `from`, from (fromX, fromY) on, into RGB bytes.
void CopyRgb(SDL_Surface* from, int fromX, int fromY, int width, int height, uint8_t* to, size_t stride) {
    if (SDL_MUSTLOCK(from)) SDL_LockSurface(from);
    const SDL_PixelFormat* f = from->format;
    // 8 bits per channel in 32-bit pixels (the usual display format) are
    // shifted out directly: a fifth of a big picture's time went on SDL_GetRGB.
    const bool plain32 = f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
    for (int y = 0; y < height; ++y) {
        uint8_t* out = to + size_t(y) * stride;
        if (plain32) {
            const auto* in = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(from->pixels) +
                                                             size_t(fromY + y) * from->pitch) + fromX;
            for (int x = 0; x < width; ++x, out += 3) {
                out[0] = uint8_t(in[x] >> f->Rshift);
                out[1] = uint8_t(in[x] >> f->Gshift);
                out[2] = uint8_t(in[x] >> f->Bshift);
            }
            continue;
        }
        for (int x = 0; x < width; ++x, out += 3) {
            SDL_GetRGB(ReadPixel(from, fromX + x, fromY + y), from->format, &out[0], &out[1], &out[2]);
        }
    }
    if (SDL_MUSTLOCK(from)) SDL_UnlockSurface(from);
}

// A map the reader accepted always holds them; anything else is refused, not drawn.
bool HasItsCells(const SizedMap& map, std::string& error) {
    if (HoldsAllCells(map)) return true;
    error = "The map has no valid size";
    return false;
}

}  // namespace

PictureSize MapPictureSize(GridSize grid) {
    return PictureSize{int(grid.width) * columnStep, int(grid.height) * rowStep + tileHeight - rowStep};
}

PictureSize MinimapPictureSize(GridSize grid) {
    const SDL_Rect area = MinimapArea(grid);
    return PictureSize{area.w, area.h};
}

bool DrawMapPicture(const SizedMap& map, const MapArtwork& art, bool grid, const PictureRows& rows,
                    std::string& error) {
    const PictureSize size = MapPictureSize(map.grid);
    if (!HasItsCells(map, error)) return false;
    const size_t stride = size_t(size.width) * 3;
    // Bands of whole grid rows start where a grid row does; thinner ones may
    // start within one, so their window is drawn a grid row taller.
    int bandHeight = int(std::clamp<size_t>(bandPixels / size_t(size.width), 1, windowRows));
    if (bandHeight >= rowStep) bandHeight -= bandHeight % rowStep;
    const int windowHeight = bandHeight % rowStep == 0 ? bandHeight : bandHeight + rowStep;
    OwnedSurface window{CreateDisplayLikeSurface(windowWidth, windowHeight)};
    if (window.surface == nullptr) {
        error = std::string("Cannot make a drawing surface: ") + SDL_GetError();
        return false;
    }
    std::vector<uint8_t> band(stride * size_t(bandHeight));
    Map slice;
    for (int bandTop = 0; bandTop < size.height; bandTop += bandHeight) {
        const int bandRows = std::min(bandHeight, size.height - bandTop);
        const int offset = bandTop % rowStep;
        for (int left = 0; left < map.grid.width; left += windowColumns) {
            const int columns = std::min(windowColumns, map.grid.width - left);
            // The clip keeps the clearing and the tiles to what is copied.
            SDL_Rect used = MakeRect(0, offset, columns * columnStep, bandRows);
            SDL_SetClipRect(window.surface, &used);
            DrawWindow(map, art, left, bandTop / rowStep, columns, grid, slice, window.surface);
            CopyRgb(window.surface, 0, offset, used.w, used.h, &band[size_t(left) * columnStep * 3], stride);
        }
        if (!rows(band.data(), bandRows, stride)) return false;
    }
    return true;
}

bool DrawMinimapPicture(const SizedMap& map, const PictureRows& rows, std::string& error) {
    if (!HasItsCells(map, error)) return false;
    OwnedSurface canvas{CreateDisplayLikeSurface(SDL_GetVideoSurface()->w, SDL_GetVideoSurface()->h)};
    if (canvas.surface == nullptr) {
        error = std::string("Cannot make a drawing surface: ") + SDL_GetError();
        return false;
    }
    ClearSurface(canvas.surface);
    DrawMinimapOnto(canvas.surface, map.map, map.grid);
    const SDL_Rect area = MinimapArea(map.grid);
    const size_t stride = size_t(area.w) * 3;
    std::vector<uint8_t> picture(stride * area.h);
    CopyRgb(canvas.surface, area.x, area.y, area.w, area.h, picture.data(), stride);
    return rows(picture.data(), area.h, stride);
}
