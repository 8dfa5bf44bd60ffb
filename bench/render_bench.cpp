// SPDX-License-Identifier: MIT
// The cost of mapeditor-tool's pictures of the largest map: the drawing alone, with
// the grid, the whole render into a PNG file in both compressions, and the
// minimap. The drawing library's code is linked in, not loaded.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "pictures/drawing_table.h"
#include "pictures/picture_file.h"

namespace {

const DrawingLibrary& library = *MapDrawingLibrary();
HeadlessDrawing* drawing = nullptr;

// Starts the headless drawing once for the whole run.
bool EnsureDrawing() {
    static bool ready = [] {
        std::string error;
        drawing = library.start(MAPEDITOR_ASSET_DIR, error);
        if (drawing != nullptr) return true;
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }();
    return ready;
}

// The largest map, seeded: every level the editor makes, every owner, about
// one landing site in ten.
const SizedMap& LargestMap() {
    static const SizedMap map = [] {
        SizedMap m;
        m.grid.width = 256;
        m.grid.height = 510;
        m.map.playerCount = 32;
        std::mt19937 random(42);
        m.map.cells.reserve(size_t(m.grid.width) * m.grid.height / 2);
        for (size_t i = 0; i < size_t(m.grid.width) * m.grid.height / 2; ++i) {
            m.map.cells.emplace_back(int16_t(random() % 9 - 3), int16_t(random() % 33), random() % 10 == 0);
            if (m.map.cells.back().landingSite) ++m.map.landingSiteCount;
        }
        return m;
    }();
    return map;
}

// Takes the rows and drops them, touching one byte per band so the copy is kept.
bool DiscardRows(const uint8_t* rows, int count, size_t) {
    benchmark::DoNotOptimize(rows[0]);
    benchmark::DoNotOptimize(count);
    return true;
}

// Runs `step` on the largest map once per iteration; a failing step ends the
// benchmark with its reason.
template <class Step>
void OnLargestMap(benchmark::State& state, Step step) {
    if (!EnsureDrawing()) {
        state.SkipWithError("no headless drawing");
        return;
    }
    const SizedMap& map = LargestMap();
    std::string error;
    for (auto _ : state) {
        if (!step(map, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}

void DrawOnly(benchmark::State& state, bool grid) {
    OnLargestMap(state, [&](const SizedMap& map, std::string& error) {
        return library.draw(drawing, map, grid, false, DiscardRows, error);
    });
    const PictureSize size = library.pictureSize(LargestMap().grid, false);
    state.SetLabel(std::to_string(size.width) + " x " + std::to_string(size.height));
}

void BM_DrawLargestMap(benchmark::State& state) { DrawOnly(state, false); }
BENCHMARK(BM_DrawLargestMap)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DrawLargestMapGrid(benchmark::State& state) { DrawOnly(state, true); }
BENCHMARK(BM_DrawLargestMapGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

// What `mapeditor-tool render` does after loading: the drawing and the PNG file,
// whose size the label gives.
void RenderToPng(benchmark::State& state, PngCompression compression) {
    const std::string name = "/tmp/render_bench_" + std::to_string(long(getpid())) + ".png";
    OnLargestMap(state, [&](const SizedMap& map, std::string& error) {
        return WritePicture(library, drawing, map, name.c_str(), PictureChoice{false, false, compression}, error);
    });
    struct stat file;
    if (stat(name.c_str(), &file) == 0) state.SetLabel(std::to_string(file.st_size / 1000) + " kB");
    std::remove(name.c_str());
}

void BM_RenderLargestMapToPng(benchmark::State& state) { RenderToPng(state, PngCompression::Fast); }
BENCHMARK(BM_RenderLargestMapToPng)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenderLargestMapToSmallPng(benchmark::State& state) { RenderToPng(state, PngCompression::Small); }
BENCHMARK(BM_RenderLargestMapToSmallPng)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DrawLargestMinimap(benchmark::State& state) {
    OnLargestMap(state, [](const SizedMap& map, std::string& error) {
        return library.draw(drawing, map, false, true, DiscardRows, error);
    });
}
BENCHMARK(BM_DrawLargestMinimap)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
