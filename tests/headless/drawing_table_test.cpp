// SPDX-License-Identifier: MIT
// The drawing library as mapeditor-tool sees it: only through its table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures/drawing_table.h"
#include "tests/file_fixture.h"
#include "tests/map_fixture.h"

namespace {

const DrawingLibrary& library = *MapDrawingLibrary();

// What one drawing handed out: rows, their stride, and a checksum of the bytes.
struct Drawn {
    bool ok = false;
    std::string error;
    int rows = 0;
    size_t stride = 0;
    unsigned long sum = 0;
};

Drawn DrawThrough(HeadlessDrawing* drawing, const SizedMap& map, bool grid, bool minimap, int stopAfter = -1) {
    Drawn out;
    int calls = 0;
    out.ok = library.draw(drawing, map, grid, minimap,
                          [&](const uint8_t* rows, int count, size_t stride) {
                              out.stride = stride;
                              for (int i = 0; i < count; ++i) {
                                  const uint8_t* row = rows + size_t(i) * stride;
                                  for (size_t b = 0; b < stride; ++b) out.sum = out.sum * 31 + row[b];
                              }
                              out.rows += count;
                              return ++calls != stopAfter;
                          },
                          out.error);
    return out;
}

using DrawingTable = FileTest;

TEST_F(DrawingTable, StartRefusesFoldersWithoutTheArtworkAndLeavesNothingStarted) {
    const std::string file = Path("plain");
    Write(file, "not a folder");
    const struct {
        std::string folder;
        std::string error;
    } cases[] = {
        {Path("missing"), "Cannot open the artwork folder " + Path("missing") + ": No such file or directory"},
        {file, "Cannot open the artwork folder " + file + ": Not a directory"},
        {dir, "In the artwork folder " + dir + ": "},  // empty: its first tile is named
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(library.start(c.folder.c_str(), error), nullptr) << c.folder;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }
    // A refused start stopped what it started: the next one works.
    std::string error;
    HeadlessDrawing* drawing = library.start(MAPEDITOR_ASSET_DIR, error);
    ASSERT_NE(drawing, nullptr) << error;
    library.stop(drawing);
}

TEST_F(DrawingTable, PicturesComeInTheSizesTheTableGives) {
    std::string error;
    HeadlessDrawing* drawing = library.start(MAPEDITOR_ASSET_DIR, error);
    ASSERT_NE(drawing, nullptr) << error;
    SizedMap map = FlatMap(6, 4);
    CellAt(map, 2, 0) = Cell(5, 1, true);
    for (bool minimap : {false, true}) {
        const PictureSize size = library.pictureSize(map.grid, minimap);
        ASSERT_GT(size.width, 0);
        ASSERT_GT(size.height, 0);
        const Drawn drawn = DrawThrough(drawing, map, false, minimap);
        EXPECT_TRUE(drawn.ok) << drawn.error;
        EXPECT_EQ(drawn.rows, size.height) << "minimap " << minimap;
        EXPECT_EQ(drawn.stride, size_t(size.width) * 3) << "minimap " << minimap;
    }
    // The grid shows, the same map draws the same, and another map differently.
    const Drawn plain = DrawThrough(drawing, map, false, false);
    EXPECT_NE(DrawThrough(drawing, map, true, false).sum, plain.sum);
    EXPECT_EQ(DrawThrough(drawing, map, false, false).sum, plain.sum);
    EXPECT_NE(DrawThrough(drawing, FlatMap(6, 4), false, false).sum, plain.sum);
    // A writer that stops the picture is told apart from a finished one.
    EXPECT_FALSE(DrawThrough(drawing, FlatMap(64, 512), false, false, 1).ok);
    library.stop(drawing);
}

}  // namespace
