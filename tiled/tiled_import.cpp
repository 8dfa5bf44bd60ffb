// SPDX-License-Identifier: MIT
#include "tiled/tiled_import.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include <sys/stat.h>

#include "analysis/relevel.h"
#include "analysis/steep_slopes.h"
#include "files/safe_file.h"
#include "map/brushes.h"

namespace {

// Far beyond any map file mapeditor-tool makes (a 256 x 510 export is under
// 2 MB, the same map written by Tiled as <tile> elements about 12 MB),
// small enough that the file and its tree stay within a few hundred MB.
constexpr long maxTiledFileBytes = 64L << 20;

// The shift turns bytes into MB: 64L<<20 >> 20 = 64.
std::string TooLarge() {
    return "the file is larger than " + std::to_string(maxTiledFileBytes >> 20) + " MB, more than any map holds";
}

// The map's own path follows the caller's `kinds`. The format is sniffed from the text, then the
// map is parsed and its cells are read; the first failure stops the chain.
bool ReadTiledFileWithin(const std::string& path, FileKinds kinds, const std::string& tilesetFolder,
                         TiledCells& cells, std::string& error) {
    std::string text;
    if (!ReadTiledText(path, kinds, text, error)) return false;
    // Tilesets are only ever regular files: a pipe or device named there would stall or flood the read.
    const TilesetFileReader readTileset = [&](const std::string& source, std::string& out, std::string& why) {
        // An absolute tileset source is used as given. A relative one is joined to
        // `tilesetFolder`, which ends in '/' when it comes from FolderOf.
        return ReadTiledText(!source.empty() && source[0] == '/' ? source : tilesetFolder + source,
                             FileKinds::RegularOnly, out, why);
    };
    TiledMap tiled;
    TiledFormat format = TiledFormat::Tmx;
    return TiledFormatOf(text, format, error) &&
           ReadTiledMap(std::move(text), format, readTileset, TiledMapFitsAMap, tiled, error) &&
           ReadTiledCells(tiled, cells, error);
}

}  // namespace

bool ReadTiledText(const std::string& path, FileKinds kinds, std::string& text, std::string& error) {
    FILE* file = OpenForReading(path.c_str(), kinds, error);
    if (file == nullptr) return false;
    text.clear();
    // A regular file's size is known before a byte is read.
    struct stat info;
    // Only a regular file is refused up front and reserved for. Other kinds grow as read, bounded
    // by the check in the loop.
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
        if (info.st_size > maxTiledFileBytes) {
            std::fclose(file);
            error = TooLarge();
            return false;
        }
        text.reserve(size_t(info.st_size));
    }
    char buffer[1 << 16];
    size_t got;
    // errno is cleared so that a value seen after the loop comes from the reads. EIO stands in
    // when fread fails without setting it.
    errno = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Checked before appending, so `text` never grows past the limit.
        if (long(text.size() + got) > maxTiledFileBytes) {
            std::fclose(file);
            error = TooLarge();
            return false;
        }
        text.append(buffer, got);
    }
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno ? errno : EIO;
    std::fclose(file);  // only read from
    if (failed) error = Reason("Cannot read the file", readErrno);
    return !failed;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The slash is kept: "a/b/c.tmx" gives "a/b/", and a bare name gives "", so joining leaves
    // names unchanged.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ReadTiledFile(const std::string& path, FileKinds kinds, const std::string& tilesetFolder, TiledCells& cells,
                   std::string& error) {
    // The containers tell of exhausted memory only by throwing; the user
    // gets a refusal in one line instead of an abort.
    try {
        return ReadTiledFileWithin(path, kinds, tilesetFolder, cells, error);
    } catch (const std::bad_alloc&) {
        // Cleared so that no half-read cells survive the refusal.
        cells = TiledCells();
        error = "not enough memory to read the file";
        return false;
    }
}

bool FillMissingCells(std::optional<int> missingHeight, TiledCells& cells, std::vector<uint8_t>& filled,
                      std::string& error) {
    // `filled` ends with 1 exactly for the cells given the --missing height.
    filled.assign(cells.missing.size(), 0);
    const auto firstMissing = std::find(cells.missing.begin(), cells.missing.end(), uint8_t(1));
    // Missing cells without a height are refused. The message counts them and names the first in
    // cell order.
    if (firstMissing != cells.missing.end() && !missingHeight) {
        const long missingCount = std::count(firstMissing, cells.missing.end(), uint8_t(1));
        error = std::to_string(missingCount) + (missingCount == 1 ? " cell has" : " cells have") +
                " no terrain tile, the first " + CellName(cells.grid, size_t(firstMissing - cells.missing.begin())) +
                " (Resize Map adds such cells): paint them, or fill them with --missing HEIGHT";
        return false;
    }
    for (size_t i = 0; i < cells.missing.size(); ++i) {
        if (!cells.missing[i]) continue;
        cells.map.cells[i].height = int16_t(*missingHeight);
        filled[i] = 1;
    }
    return true;
}

// An unknown word returns false and leaves `mode` unchanged.
bool ParseSlopeMode(const std::string& word, SlopeMode& mode) {
    if (word == "pinned") mode = SlopeMode::Pinned;
    else if (word == "raise") mode = SlopeMode::Raise;
    else if (word == "lower") mode = SlopeMode::Lower;
    else if (word == "refuse") mode = SlopeMode::Refuse;
    else return false;
    return true;
}

// A base map, when given, wins: its size must match and every cell counts as known. Otherwise the
// exported heights layer is used, and cells missing from it are unknown.
bool OriginalHeights(const TiledCells& cells, const ImportBase& base, std::vector<int16_t>& heights,
                     std::vector<uint8_t>& known, std::string& error) {
    if (base.map != nullptr) {
        const GridSize grid = base.map->grid;
        if (grid.width != cells.grid.width || grid.height != cells.grid.height) {
            error = base.name + " is " + std::to_string(grid.width) + " x " + std::to_string(grid.height) +
                    " cells, the Tiled map " + std::to_string(cells.grid.width) + " x " +
                    std::to_string(cells.grid.height);
            return false;
        }
        heights.clear();
        for (const Cell& cell : base.map->map.cells) heights.push_back(cell.height);
        known.assign(heights.size(), 1);
        return true;
    }
    if (!cells.hasExportedHeights) {
        error = "it has no exported heights layer to tell the changed cells by: name the exported map with --base, "
                "or choose --slopes raise, lower or refuse";
        return false;
    }
    heights = cells.exportedHeights;
    known.resize(heights.size());
    for (size_t i = 0; i < heights.size(); ++i) known[i] = cells.exportedMissing[i] ? 0 : 1;
    return true;
}

namespace {

// The cell that tile (column, row) shows, the tile grid being W/2 x H.
size_t CellOfTile(GridSize grid, int column, int row) { return CellIndexAt(grid, 2 * column + row % 2, row); }

// Every tile of the exported layer, moved by `shift` with wrap, must land on a painted,
// non-missing cell of the same height.
bool ShiftMatches(const TiledCells& cells, TileShift shift) {
    const int columns = cells.grid.width / 2, rows = cells.grid.height;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // For example, on an 8 x 4 grid (4 columns), tile (3,1) moved by {2,1} lands at (1,2),
            // the cell at x 2, y 2.
            const size_t to = CellOfTile(cells.grid, (c + shift.columns) % columns, (r + shift.rows) % rows);
            const size_t from = CellOfTile(cells.grid, c, r);
            if (cells.exportedMissing[from] || cells.missing[to] ||
                cells.map.cells[to].height != cells.exportedHeights[from])
                return false;
        }
    }
    return true;
}

}  // namespace

// False both when no layer exists and when nothing differs, since no shift is needed then.
bool FindOffset(const TiledCells& cells, TileShift& shift) {
    if (!cells.hasExportedHeights) return false;
    const int columns = cells.grid.width / 2, rows = cells.grid.height;
    bool differ = false;
    for (size_t i = 0; i < cells.map.cells.size() && !differ; ++i)
        differ = cells.missing[i] || cells.map.cells[i].height != cells.exportedHeights[i];
    if (!differ) return false;
    // Exported row 0 must reappear whole in some row, rotated: that gives
    // the few candidates checked over the whole map, most failing at once.
    long checked = 0;
    // Candidates go row shift first, then column shift, and the first full match is returned.
    for (int dy = 0; dy < rows; ++dy) {
        for (int dx = 0; dx < columns; ++dx) {
            if (dx == 0 && dy == 0) continue;
            bool rowMatches = true;
            for (int c = 0; c < columns && rowMatches; ++c) {
                const size_t to = CellOfTile(cells.grid, (c + dx) % columns, dy);
                const size_t from = CellOfTile(cells.grid, c, 0);
                rowMatches = !cells.missing[to] && !cells.exportedMissing[from] &&
                             cells.map.cells[to].height == cells.exportedHeights[from];
            }
            if (!rowMatches) continue;
            // A uniform map matches everywhere; a bound keeps that linear-ish.
            if (++checked > 4096) return false;
            if (ShiftMatches(cells, TileShift{dx, dy})) {
                shift = TileShift{dx, dy};
                return true;
            }
        }
    }
    return false;
}

namespace {

// "3 tiles right and 2 rows down", a part that is nothing left out.
std::string ShiftWords(TileShift shift) {
    // {3,2} reads "3 tiles right and 2 rows down", and {1,0} reads "1 tile right". {0,0} never
    // comes here.
    const std::string across = std::to_string(shift.columns) + (shift.columns == 1 ? " tile" : " tiles") + " right";
    const std::string down = std::to_string(shift.rows) + (shift.rows == 1 ? " row" : " rows") + " down";
    if (shift.rows == 0) return across;
    return shift.columns == 0 ? down : across + " and " + down;
}

// Of the changed cells, how many hold the original height of the cell that
// `shift` moves there.
long Explained(GridSize grid, const std::vector<size_t>& changed, const std::vector<Cell>& painted,
               const std::vector<int16_t>& original, const std::vector<uint8_t>& known, TileShift shift) {
    // Looks backwards from each changed cell to the tile the shift would have moved there.
    const int columns = grid.width / 2, rows = grid.height;
    long explained = 0;
    for (const size_t to : changed) {
        const GridPoint at = CellPoint(grid, to);
        const int c = at.x / 2, r = at.y;
        // Adding `columns` and `rows` before % keeps the index non-negative, since each shift is
        // below its bound.
        const size_t from =
            CellOfTile(grid, (c - shift.columns + columns) % columns, (r - shift.rows + rows) % rows);
        explained += known[from] && painted[to].height == original[from] ? 1 : 0;
    }
    return explained;
}

// A whole-tile shift with wrap behind most of the changed cells, as when
// the map was moved with Offset Map and painted besides: the words for the
// pinned conflict's message, empty when no shift explains at least half of
// them and at least a few. Every shift is tried on a sample of the changed
// cells, the best few then on all of them.
std::string ShiftBehindChanges(GridSize grid, const std::vector<Cell>& painted, const std::vector<int16_t>& original,
                               const std::vector<uint8_t>& known) {
    constexpr long fewest = 4;
    constexpr size_t sampleCount = 64, finalists = 4;
    std::vector<size_t> changed;
    for (size_t i = 0; i < painted.size(); ++i) {
        if (known[i] && painted[i].height != original[i]) changed.push_back(i);
    }
    if (long(changed.size()) < fewest) return std::string();
    std::vector<size_t> sample;
    // The sample is spread evenly. For example, with 200 changed cells, k=1 picks index 3 and k=63
    // picks index 196.
    for (size_t k = 0; k < std::min(sampleCount, changed.size()); ++k)
        sample.push_back(changed[k * changed.size() / std::min(sampleCount, changed.size())]);
    std::vector<std::pair<long, TileShift>> scored;  // votes of the sample, shift
    const int columns = grid.width / 2, rows = grid.height;
    for (int dy = 0; dy < rows; ++dy) {
        for (int dx = 0; dx < columns; ++dx) {
            if (dx == 0 && dy == 0) continue;
            scored.emplace_back(Explained(grid, sample, painted, original, known, TileShift{dx, dy}), TileShift{dx, dy});
        }
    }
    // Only the top `keep` entries are sorted by votes, descending; the order among ties is
    // unspecified.
    const size_t keep = std::min(finalists, scored.size());
    std::partial_sort(scored.begin(), scored.begin() + long(keep), scored.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    long best = 0;
    TileShift shift;
    for (size_t f = 0; f < keep; ++f) {
        const long explained = Explained(grid, changed, painted, original, known, scored[f].second);
        // A strict comparison keeps the earlier finalist on a tie.
        if (explained > best) {
            best = explained;
            shift = scored[f].second;
        }
    }
    // For example, 5 of 10 explained is reported (10 is not below 10), but 4 of 10 is not.
    if (best < fewest || 2 * best < long(changed.size())) return std::string();
    return std::to_string(best) + " of the " + std::to_string(changed.size()) +
           " changed tiles are the exported map moved " + ShiftWords(shift) + " (Offset Map?)";
}

}  // namespace

std::string ShiftText(TileShift shift) { return ShiftWords(shift) + " (Offset Map, with wrap)"; }

// Writes into fresh vectors because sources and targets overlap. It moves tiles the same way
// ShiftMatches checks them, so the shift FindOffset found lines the layer up with the painting.
void ShiftExportedHeights(TileShift shift, TiledCells& cells) {
    const int columns = cells.grid.width / 2, rows = cells.grid.height;
    std::vector<int16_t> heights(cells.exportedHeights.size());
    std::vector<uint8_t> missing(cells.exportedMissing.size());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const size_t to = CellOfTile(cells.grid, (c + shift.columns) % columns, (r + shift.rows) % rows);
            const size_t from = CellOfTile(cells.grid, c, r);
            heights[to] = cells.exportedHeights[from];
            missing[to] = cells.exportedMissing[from];
        }
    }
    cells.exportedHeights.swap(heights);
    cells.exportedMissing.swap(missing);
}

bool RelevelImport(SlopeMode mode, const std::vector<uint8_t>& filled, const ImportBase& base, TiledCells& cells,
                   long& relevelled, std::string& error, PaintedMoved* paintedMoved) {
    std::vector<Cell>& painted = cells.map.cells;
    relevelled = 0;
    if (mode == SlopeMode::Pinned) {
        std::vector<int16_t> original;
        std::vector<uint8_t> known;
        if (!OriginalHeights(cells, base, original, known, error)) return false;
        std::vector<uint8_t> pinned(painted.size(), 0);
        // Pinned means painted by the user: not filled, and either of unknown original height or
        // changed from it.
        for (size_t i = 0; i < painted.size(); ++i)
            pinned[i] = !filled[i] && (!known[i] || painted[i].height != original[i]) ? 1 : 0;
        PinConflict conflict;
        // On a conflict, the message may add a whole-map shift that explains most of the changes.
        if (RelevelPinned(cells.grid, painted, pinned, relevelled, conflict)) return true;
        error = PinConflictText(cells.grid, painted, conflict);
        const std::string shifted = ShiftBehindChanges(cells.grid, painted, original, known);
        if (!shifted.empty()) error += "; " + shifted;
        return false;
    }
    if (mode == SlopeMode::Refuse) {
        std::string first;
        // Only the first steep pair is named; the callback still counts all of them.
        const long steep = ForEachSteepSlope(SizedMap{cells.grid, cells.map}, [&](const SteepSlope& s) {
            if (first.empty())
                first = CellName(cells.grid, s.cell, s.height) + " and " +
                        CellName(cells.grid, s.otherCell, s.otherHeight);
        });
        if (steep == 0) return true;
        error = std::to_string(steep) + (steep == 1 ? " pair" : " pairs") +
                " of neighbours more than one level apart, the first " + first + " (--slopes refuse)";
        return false;
    }
    // A copy from before the relevel lets changed cells be counted afterwards.
    const std::vector<Cell> before = painted;
    if (mode == SlopeMode::Raise) RaiseSlopes(cells.map, cells.grid);
    else LowerSlopes(cells.map, cells.grid);
    for (size_t i = 0; i < before.size(); ++i) relevelled += before[i].height != painted[i].height ? 1 : 0;
    std::vector<int16_t> original;
    std::vector<uint8_t> known;
    std::string unused;  // without the original heights nothing is said
    // `paintedMoved` is set only when original heights are found; otherwise it is left as it was.
    // `changed` counts cells painted by the user, and `moved` counts those among them that the
    // relevel altered.
    if (paintedMoved != nullptr && OriginalHeights(cells, base, original, known, unused)) {
        *paintedMoved = PaintedMoved{true, 0, 0};
        for (size_t i = 0; i < before.size(); ++i) {
            if (filled[i] || (known[i] && before[i].height == original[i])) continue;
            ++paintedMoved->changed;
            paintedMoved->moved += before[i].height != painted[i].height ? 1 : 0;
        }
    }
    return true;
}
