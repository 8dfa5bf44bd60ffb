// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "map/map_file.h"
#include "tests/file_fixture.h"
#include "tests/map_fixture.h"
#include "tiled/tiled_import.h"

namespace {

// FormatMapText writes the whole map, so comparing two texts compares every cell and field at
// once.
std::string MapText(const Map& map, GridSize grid) {
    std::string text;
    FormatMapText(map, grid, text);
    return text;
}

TEST(TiledImport, TheFormatIsToldByTheFirstCharacterThatIsNotSpace) {
    const struct {
        std::string text;
        TiledFormat format;
        const char* error;  // empty: told apart
    } cases[] = {
        {"{\"type\": \"map\"}", TiledFormat::Tmj, ""},
        {" \r\n\t{", TiledFormat::Tmj, ""},
        {"\xEF\xBB\xBF{}", TiledFormat::Tmj, ""},        // a byte order mark
        {"\xEF\xBB\xBF\n  {}", TiledFormat::Tmj, ""},
        {"<?xml version=\"1.0\"?><map/>", TiledFormat::Tmx, ""},
        {"[{}]", TiledFormat::Tmj, ""},                  // JSON, which then says it is no map
        {"\"a string\"", TiledFormat::Tmj, ""},
        {"", TiledFormat::Tmx, "the file is empty"},
        {"  \n", TiledFormat::Tmx, "the file is empty"},
        {"x {", TiledFormat::Tmx, "neither XML (TMX, TSX) nor JSON (TMJ, TSJ) by its content"},
        {std::string("\xFF\xFE<\0m\0", 6), TiledFormat::Tmx, "the file is UTF-16"},
        {std::string("<\0m\0", 4), TiledFormat::Tmx, "the file is UTF-16"},
    };
    // A case passes when TiledFormatOf returns true exactly when the expected error is empty.
    // rfind(prefix, 0) == 0 then checks that the message begins with the expected words, so the
    // message may go on past them.
    for (const auto& c : cases) {
        // The format is checked only where the call succeeds; a refused case may leave it as set
        // here.
        TiledFormat format = TiledFormat::Tmx;
        std::string error;
        EXPECT_EQ(TiledFormatOf(c.text, format, error), *c.error == '\0') << c.text;
        if (*c.error == '\0') EXPECT_EQ(format, c.format) << c.text;
        else EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

class TiledImportFile : public FileTest {};

// An export whose terrain tileset lies in tiles/terrain.tsx, read by its
// content whatever its name, its tileset from beside it.
TEST_F(TiledImportFile, ReadsByContentWithTheTilesetsBesideIt) {
    // Heights x % 9 - 3 (-3 to 4), owners y % 4 and a site on each x == y cell vary every field,
    // so the comparison below shows any field that was lost.
    const SizedMap map = MakeMap(8, 4, 3, [](int x, int y) { return Cell(int16_t(x % 9 - 3), int16_t(y % 4), x == y); });
    const TiledMap tiled = MakeTiledExport(map.grid, map.map, 32, "m").map;
    std::string tmx = FormatTiledMap(tiled, TiledFormat::Tmx);
    const size_t start = tmx.find("<tileset firstgid=\"1\" name=\"terrain\"");
    // Ten is the length of "</tileset>", so the cut ends after the closing tag.
    const size_t end = tmx.find("</tileset>", start) + 10;
    ASSERT_NE(start, std::string::npos);
    std::string tsx = tmx.substr(start, end - start);
    // The TSX keeps no firstgid; it stays on the referencing element that withSource writes.
    tsx.replace(0, std::string("<tileset firstgid=\"1\"").size(), "<tileset");
    ASSERT_EQ(mkdir(Path("tiles").c_str(), 0755), 0);
    Write(Path("tiles/terrain.tsx"), tsx);
    // Each call copies the TMX and swaps the inline terrain tileset for a reference to `source`.
    // It keeps firstgid 1, so the layers' gids still fall in that tileset.
    const auto withSource = [&](const std::string& source) {
        return std::string(tmx).replace(start, end - start, "<tileset firstgid=\"1\" source=\"" + source + "\"/>");
    };
    // Three maps: one with a relative source, one with an absolute source, and TMJ content
    // (tilesets inline) under a .tmx name.
    Write(Path("m.tmx"), withSource("tiles/terrain.tsx"));
    Write(Path("absolute.tmx"), withSource(Path("tiles/terrain.tsx")));
    Write(Path("tmj.tmx"), FormatTiledMap(tiled, TiledFormat::Tmj));  // TMJ under a TMX name

    const struct {
        std::string file, tilesetFolder;
        const char* error;  // empty: reads the map
    } cases[] = {
        {Path("m.tmx"), FolderOf(Path("m.tmx")), ""},
        {Path("absolute.tmx"), FolderOf(Path("absolute.tmx")), ""},
        {Path("tmj.tmx"), "", ""},
        {Path("m.tmx"), "", "tileset tiles/terrain.tsx: Cannot open the file: No such file or directory"},
        {Path("none.tmx"), dir + "/", "Cannot open the file: No such file or directory"},
    };
    // A relative source resolves against tilesetFolder. With the map's folder it reads; with "" it
    // fails, and the error is the tileset's own prefixed by its source. The absolute path and the
    // TMJ file read with no folder, and a missing map gives the bare open error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " with tilesets from " + c.tilesetFolder);
        TiledCells cells;
        std::string error;
        const bool read = ReadTiledFile(c.file, FileKinds::RegularOnly, c.tilesetFolder, cells, error);
        EXPECT_EQ(read, *c.error == '\0');
        // A read must give back exactly the exported map.
        if (read) EXPECT_EQ(MapText(cells.map, cells.grid), MapText(map.map, map.grid));
        else EXPECT_EQ(error, c.error);
    }
}

// Cells of a flat 8 x 4 map at height 1, those listed without a terrain tile.
TiledCells WithHoles(const std::vector<size_t>& holes) {
    TiledCells cells;
    const SizedMap map = MakeMap(8, 4, 2, [](int, int) { return Cell(1, 0, false); });
    cells.grid = map.grid;
    cells.map = map.map;
    cells.missing.assign(map.map.cells.size(), 0);
    for (const size_t hole : holes) {
        // A 1 in missing marks a hole. Zeroing its height shows that a filled cell took the fill
        // height, not the 1 it started with.
        cells.missing[hole] = 1;
        cells.map.cells[hole].height = 0;  // as ReadTiledCells leaves them
    }
    return cells;
}

TEST(TiledImport, CellsWithoutATerrainTileAreRefusedUnlessAHeightFillsThem) {
    const struct {
        std::vector<size_t> holes;
        std::optional<int> height;
        const char* error;  // empty: filled
    } cases[] = {
        {{}, std::nullopt, ""},
        {{3}, std::nullopt,
         "1 cell has no terrain tile, the first 3,1 (cell 3) (Resize Map adds such cells): paint them, or fill them "
         "with --missing HEIGHT"},
        {{12, 5, 6}, std::nullopt, "3 cells have no terrain tile, the first 5,1 (cell 5)"},
        {{3}, -3, ""},
        {{0, 15}, 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.holes.size()) + " holes, height " + (c.height ? std::to_string(*c.height) : "none"));
        TiledCells cells = WithHoles(c.holes);
        std::vector<uint8_t> filled;
        std::string error;
        // With no height, FillMissingCells refuses any hole. The message counts the holes and
        // names the lowest cell index first, so holes {12, 5, 6} report cell 5 even though 12 is
        // listed first.
        const bool ok = FillMissingCells(c.height, cells, filled, error);
        ASSERT_EQ(ok, *c.error == '\0') << error;
        if (!ok) {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            continue;
        }
        // filled must mark exactly the holes; each hole takes the given height while every other
        // cell keeps 1.
        EXPECT_EQ(filled, cells.missing);  // exactly the holes are marked
        for (size_t i = 0; i < cells.map.cells.size(); ++i)
            EXPECT_EQ(cells.map.cells[i].height, cells.missing[i] ? *c.height : 1) << i;
    }
}

// A 16 x 12 map exported flat at height 2 (its hidden heights layer says
// so), then painted as `paint` says.
TiledCells PaintedOnFlat(const std::function<void(SizedMap&)>& paint) {
    // The hidden layer records 2 for every cell with none missing, and the paint goes only into
    // cells.map. So any painted cell differs from exportedHeights, and missing is cleared so no
    // cell counts as a hole.
    SizedMap map = MakeMap(16, 12, 2, [](int, int) { return Cell(2, 0, false); });
    TiledCells cells;
    cells.grid = map.grid;
    cells.hasExportedHeights = true;
    cells.exportedHeights.assign(map.map.cells.size(), 2);
    cells.exportedMissing.assign(map.map.cells.size(), 0);
    paint(map);
    cells.map = map.map;
    cells.missing.assign(map.map.cells.size(), 0);
    return cells;
}

TEST(TiledImport, OriginalHeightsComeFromTheBaseElseTheHiddenLayer) {
    const SizedMap base = MakeMap(16, 12, 2, [](int x, int y) { return Cell(int16_t((x + y) % 3), 0, false); });
    const SizedMap small = FlatMap(8, 4);
    TiledCells painted = PaintedOnFlat([](SizedMap&) {});
    // Marking cell 7 missing in the hidden layer leaves its original height unknown whenever that
    // layer is the source.
    painted.exportedMissing[7] = 1;  // a tile taken off the hidden layer
    TiledCells layerless = painted;
    layerless.hasExportedHeights = false;

    std::vector<int16_t> heights;
    std::vector<uint8_t> known;
    std::string error;
    // The painted cells are flat at 2 while the base holds (x + y) % 3, so matching the base shows
    // the heights come from it, with every cell known.
    ASSERT_TRUE(OriginalHeights(painted, ImportBase{&base, "base.map"}, heights, known, error)) << error;
    for (size_t i = 0; i < heights.size(); ++i) EXPECT_EQ(heights[i], base.map.cells[i].height) << i;
    EXPECT_EQ(known, std::vector<uint8_t>(heights.size(), 1));

    // With no base, the heights come from the hidden layer, and known is 0 only for cell 7.
    ASSERT_TRUE(OriginalHeights(painted, ImportBase{}, heights, known, error)) << error;
    EXPECT_EQ(heights, painted.exportedHeights);
    for (size_t i = 0; i < known.size(); ++i) EXPECT_EQ(known[i], i == 7 ? 0 : 1) << i;

    // A base whose size differs from the Tiled map is refused, as is a map with neither a base nor
    // a hidden layer.
    EXPECT_FALSE(OriginalHeights(painted, ImportBase{&small, "small.map"}, heights, known, error));
    EXPECT_EQ(error, "small.map is 8 x 4 cells, the Tiled map 16 x 12");
    EXPECT_FALSE(OriginalHeights(layerless, ImportBase{}, heights, known, error));
    EXPECT_EQ(error.rfind("it has no exported heights layer", 0), 0u) << error;
}

// A pit painted three levels into ground at 2, at 8,6 (cell 56), seen from
// cells one, two and seven steps away.
TEST(TiledImport, EachSlopeModeLevelsAPaintedPitItsOwnWay) {
    // The pit is cell 56 at height -1, three levels below the ground at 2.
    const auto pit = [](SizedMap& map) { CellAt(map, 8, 6).height = -1; };
    const struct {
        const char* word;
        int pit, oneStep, twoSteps, far;  // the heights afterwards
        long relevelled;
        const char* error;
    } cases[] = {
        // The pit stays and the ground round it gives way, as the brush makes it.
        {"pinned", -1, 0, 1, 2, 24, ""},
        // Smoothing upwards fills the pit to a level below its neighbours.
        {"raise", 1, 2, 2, 2, 1, ""},
        // Downwards, the ground sinks round it as pinned does.
        {"lower", -1, 0, 1, 2, 24, ""},
        {"refuse", -1, 2, 2, 2, 0,
         "8 pairs of neighbours more than one level apart, the first 7,5 (cell 39, height 2) and 8,6 (cell 56, "
         "height -1) (--slopes refuse)"},
    };
    // Pinned and lower keep the pit and step the ground down round it, -1, 0, 1 then 2, changing
    // 24 cells. Raise lifts the pit itself to 1, one below its neighbours, changing 1 cell. Refuse
    // changes nothing and names the first pair that is too steep.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        SlopeMode mode;
        ASSERT_TRUE(ParseSlopeMode(c.word, mode));
        TiledCells cells = PaintedOnFlat(pit);
        // No cell was filled by --missing, so every cell counts as painted or unchanged.
        const std::vector<uint8_t> filled(cells.map.cells.size(), 0);
        // The -1 shows whether RelevelImport wrote a count; it is checked only when the call
        // succeeds.
        long relevelled = -1;
        std::string error;
        EXPECT_EQ(RelevelImport(mode, filled, ImportBase{}, cells, relevelled, error), *c.error == '\0');
        EXPECT_EQ(error, c.error);
        if (error.empty()) {
            EXPECT_EQ(relevelled, c.relevelled);
        }
        // The result is wrapped in a SizedMap so CellAt can look cells up by x, y.
        SizedMap after{cells.grid, cells.map};
        EXPECT_EQ(CellAt(after, 8, 6).height, c.pit);
        // 9,7, 8,4 and 10,6 are one step from 8,6, and 12,6 and 10,8 on the next line are two
        // steps; 0,0 lies far enough away to keep 2.
        for (const auto& p : {std::pair<int, int>{9, 7}, {8, 4}, {10, 6}}) EXPECT_EQ(CellAt(after, p.first, p.second).height, c.oneStep);
        for (const auto& p : {std::pair<int, int>{12, 6}, {10, 8}}) EXPECT_EQ(CellAt(after, p.first, p.second).height, c.twoSteps);
        EXPECT_EQ(CellAt(after, 0, 0).height, c.far);
    }
    // A word must match exactly: a different case or a trailing space makes it unknown, as do an
    // empty word and a name that is no mode.
    for (const char* word : {"smooth", "", "Pinned", "pinned "}) {
        SlopeMode mode;
        EXPECT_FALSE(ParseSlopeMode(word, mode)) << word;
    }
}

// What pinned counts as a painted change: a height other than the
// original's, or one with no original known; never a filled cell.
TEST(TiledImport, PinnedKeepsOnlyThePaintedCells) {
    // This base already holds the pit, so there -1 is the original height.
    const SizedMap pitBase = [] {
        SizedMap map = MakeMap(16, 12, 2, [](int, int) { return Cell(2, 0, false); });
        CellAt(map, 8, 6).height = -1;
        return map;
    }();
    const size_t pitCell = CellIndexAt(pitBase.grid, 8, 6);
    const struct {
        const char* name;
        std::function<void(TiledCells&, std::vector<uint8_t>& filled, ImportBase& base)> change;
        long relevelled;
        const char* error;
    } cases[] = {
        {"the pit, painted", [](TiledCells&, std::vector<uint8_t>&, ImportBase&) {}, 24, ""},
        {"the pit, filled by --missing", [&](TiledCells&, std::vector<uint8_t>& filled, ImportBase&) { filled[pitCell] = 1; },
         0, ""},
        {"the pit, already in the base", [&](TiledCells&, std::vector<uint8_t>&, ImportBase& base) { base.map = &pitBase; },
         0, ""},
        {"the pit, already in the hidden layer",
         [&](TiledCells& cells, std::vector<uint8_t>&, ImportBase&) { cells.exportedHeights[pitCell] = -1; }, 0, ""},
        {"the pit, its original height unknown",
         [&](TiledCells& cells, std::vector<uint8_t>&, ImportBase&) {
             cells.exportedHeights[pitCell] = -1;
             cells.exportedMissing[pitCell] = 1;
         },
         24, ""},
        {"a peak beside the pit", [](TiledCells& cells, std::vector<uint8_t>&, ImportBase&) {
             SizedMap map{cells.grid, cells.map};
             CellAt(map, 9, 7).height = 5;
             cells.map = map.map;
         },
         0, "the changed cells 8,6 (cell 56, height -1) and 9,7 (cell 57, height 5) are 1 step apart, too close for "
            "heights 6 levels apart"},
    };
    // The pit counts as painted, and pinned re-levels 24 cells round it, only when its -1 differs
    // from a known original and --missing did not fill it. An unknown original (exportedMissing)
    // also counts as painted. A peak of 5 beside it is refused: heights 6 levels apart cannot both
    // stay one step apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same pit on flat ground at 2 and changes one thing.
        TiledCells cells = PaintedOnFlat([](SizedMap& map) { CellAt(map, 8, 6).height = -1; });
        std::vector<uint8_t> filled(cells.map.cells.size(), 0);
        ImportBase base;
        c.change(cells, filled, base);
        // The text before re-levelling, kept to show that a refusal leaves every cell as painted.
        const std::string painted = MapText(cells.map, cells.grid);
        long relevelled = -1;
        std::string error;
        EXPECT_EQ(RelevelImport(SlopeMode::Pinned, filled, base, cells, relevelled, error), *c.error == '\0');
        EXPECT_EQ(error, c.error);
        if (!error.empty()) {
            EXPECT_EQ(MapText(cells.map, cells.grid), painted) << "a refused re-levelling moved cells";
            continue;
        }
        EXPECT_EQ(relevelled, c.relevelled);
        // In each accepted case the pit keeps -1.
        EXPECT_EQ(cells.map.cells[pitCell].height, -1);
    }
}

}  // namespace

namespace {

// The cells of an export of `exported` after Offset Map moved the painted
// layers by whole tiles round the edges, odd row shifts changing each
// cell's column parity; the hidden layer stays.
TiledCells ShiftedCells(const SizedMap& exported, TileShift shift) {
    // Each tile holds one cell, so a row of width w has w / 2 tiles, and tile (c, r) is cell (2c +
    // r % 2, r).
    const int columns = exported.grid.width / 2, rows = exported.grid.height;
    TiledCells cells;
    cells.grid = exported.grid;
    cells.map = exported.map;
    cells.missing.assign(exported.map.cells.size(), 0);
    cells.hasExportedHeights = true;
    // exportedHeights keeps the unshifted heights, since Offset Map leaves the hidden layer alone.
    for (const Cell& cell : exported.map.cells) cells.exportedHeights.push_back(cell.height);
    cells.exportedMissing.assign(exported.map.cells.size(), 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // The shift wraps. On 16 x 12 cells (8 x 12 tiles), shift {3, 5} sends tile (6, 0),
            // cell 12,0, to tile (1, 5), cell 3,5: an odd row shift moves a cell to the other
            // column parity.
            const int tc = (c + shift.columns) % columns, tr = (r + shift.rows) % rows;
            cells.map.cells[CellIndexAt(exported.grid, 2 * tc + tr % 2, tr)] =
                exported.map.cells[CellIndexAt(exported.grid, 2 * c + r % 2, r)];
        }
    }
    return cells;
}

TEST(TiledImport, AShiftOfTheWholeTerrainAgainstTheHiddenLayerIsFound) {
    // A fixed seed gives the same heights on every run.
    std::mt19937 random(32);  // no pattern that another shift would repeat
    const SizedMap exported = MakeMap(16, 12, 2, [&](int, int) { return Cell(int16_t(int(random() % 9) - 3), 0, false); });
    const auto moved = [&](TileShift shift) { return ShiftedCells(exported, shift); };
    // {7, 11} is one short of the 8 x 12 tile grid each way, so it wraps back by one tile and one
    // row.
    for (const TileShift shift : {TileShift{1, 0}, TileShift{0, 1}, TileShift{3, 5}, TileShift{7, 11}}) {
        TiledCells cells = moved(shift);
        TileShift found;
        ASSERT_TRUE(FindOffset(cells, found)) << ShiftText(shift);
        EXPECT_EQ(ShiftText(found), ShiftText(shift));
        // Accepted, the hidden heights move along and no cell counts as changed.
        ShiftExportedHeights(found, cells);
        // Once ShiftExportedHeights moves the hidden heights by the found shift, they equal the
        // map cell for cell.
        for (size_t i = 0; i < cells.map.cells.size(); ++i) ASSERT_EQ(cells.exportedHeights[i], cells.map.cells[i].height);
    }
    // No shift is no offset. A shift plus one painted cell is not found either: 5 - h never equals
    // an integer h, so cell 40 surely changed.
    TiledCells unmoved = moved(TileShift{});
    TileShift found;
    EXPECT_FALSE(FindOffset(unmoved, found));
    TiledCells painted = moved(TileShift{3, 5});
    painted.map.cells[40].height = 5 - painted.map.cells[40].height;  // a shift and one cell painted besides
    EXPECT_FALSE(FindOffset(painted, found));
    EXPECT_EQ(ShiftText(TileShift{1, 1}), "1 tile right and 1 row down (Offset Map, with wrap)");
    EXPECT_EQ(ShiftText(TileShift{0, 2}), "2 rows down (Offset Map, with wrap)");
}

// Moved with Offset Map and painted besides: the pinned conflict comes from
// the painting, and the message tells that most changed tiles merely moved.
TEST(TiledImport, APinnedConflictNamesTheShiftBehindMostChangedTiles) {
    // Two smooth hills on flat deep water, row 0 and 1 flat on both sides of any shift.
    const GridPoint hills[] = {{10, 12}, {24, 10}};
    // Each cell takes 2 less its step distance to the nearer hill, never going below -3.
    const SizedMap exported = MakeMap(32, 24, 2, [&](int x, int y) {
        long height = -3;
        for (const GridPoint& hill : hills) height = std::max(height, 2 - StepDistance(GridSize{32, 24}, {x, y}, hill));
        return Cell(int16_t(height), 0, false);
    });
    const TileShift shift{3, 5};
    // Takes the cells by copy so each call paints its own. Neighbours 0,0 at 5 and 1,1 at -2 are 7
    // levels apart, which pinned cannot keep.
    const auto paintedConflict = [&](TiledCells cells) {
        // Two neighbours far from the hills, 5 and -2, cannot both stand.
        cells.map.cells[CellIndexAt(cells.grid, 0, 0)].height = 5;
        cells.map.cells[CellIndexAt(cells.grid, 1, 1)].height = -2;
        const std::vector<uint8_t> filled(cells.map.cells.size(), 0);
        long relevelled = 0;
        std::string error;
        EXPECT_FALSE(RelevelImport(SlopeMode::Pinned, filled, ImportBase{}, cells, relevelled, error));
        return error;
    };
    const TiledCells moved = ShiftedCells(exported, shift);
    // Counts the cells whose height the shift alone changed; more than 20 makes the shift the
    // cause of most changes.
    long moves = 0;  // the cells the shift alone changed
    for (size_t i = 0; i < moved.map.cells.size(); ++i) moves += moved.map.cells[i].height != moved.exportedHeights[i];
    ASSERT_GT(moves, 20);
    const std::string error = paintedConflict(moved);
    EXPECT_EQ(error.rfind("the changed cells ", 0), 0u) << error;
    // The +2 are the two painted cells. Rows 0 and 1 are flat at -3 on both sides of the shift, so
    // the paint adds changes that the shift did not make.
    const std::string said = "; " + std::to_string(moves) + " of the " + std::to_string(moves + 2) +
                             " changed tiles are the exported map moved 3 tiles right and 5 rows down (Offset Map?)";
    // For the unshifted export only the two painted cells differ, and the message names no Offset
    // Map.
    EXPECT_NE(error.find(said), std::string::npos) << error;
    // Painted alone, nothing moved: the conflict as before.
    EXPECT_EQ(paintedConflict(ShiftedCells(exported, TileShift{})).find("Offset Map"), std::string::npos);
}

}  // namespace
