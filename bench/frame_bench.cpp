// SPDX-License-Identifier: MIT
// The cost of one composed frame and of one click pick, on the dummy screen
// with the generated artwork, and what a refresh of the copy of unsaved work
// adds to the frame it happens in.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "editor/editor_state.h"
#include "editor/frame.h"
#include "editor/pointer.h"
#include "editor/startup.h"
#include "editor/unsaved_work.h"
#include "editor/view.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "map/map_model.h"
#include "map/unsaved_copies.h"

namespace {

// Opens the dummy screen and loads the artwork once for the whole run.
bool EnsureEditor() {
    static bool ready = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        if (!StartVideo(SDL_FULLSCREEN, error) || !LoadArtwork(MAPEDITOR_ASSET_DIR, error)) return false;
        LoadPlayerColours(MAPEDITOR_ASSET_DIR);
        uiFont = LoadEditorFont(MAPEDITOR_ASSET_DIR, error);
        FillBrushNames();
        return uiFont != nullptr;
    }();
    return ready;
}

void ResetView() {
    viewX = viewY = 0;
    cursor = CellPos{12, 12};
    mouseX = 400;  // outside every edge zone
    mouseY = 300;
    showGrid = false;
}

// The frames after the first: that one fills the marker cache and makes SDL
// encode the keyed pictures' runs, once per editor run.
void DrawSteadyFrames(benchmark::State& state, const Map& map) {
    viewDrawn = false;
    DrawFrame(map);
    for (auto _ : state) {
        viewDrawn = false;
        DrawFrame(map);
    }
}

void BM_FramePlain(benchmark::State& state) {
    if (!EnsureEditor()) {
        state.SkipWithError("no screen or artwork");
        return;
    }
    Map map;
    InitMap(map, 64, 64, 32);
    ResetView();
    DrawSteadyFrames(state, map);
}
BENCHMARK(BM_FramePlain)->Unit(benchmark::kMicrosecond);

// Every visible cell owned and a landing site, grid on: two recoloured
// markers per cell.
void BM_FrameWorstCase(benchmark::State& state) {
    if (!EnsureEditor()) {
        state.SkipWithError("no screen or artwork");
        return;
    }
    Map map;
    InitMap(map, 64, 64, 32);
    for (size_t i = 0; i < map.cells.size(); ++i) map.cells[i] = Cell(int16_t(i % 9 - 3), int16_t(1 + i % 31), true);
    ResetView();
    showGrid = true;
    DrawSteadyFrames(state, map);
    showGrid = false;
}
BENCHMARK(BM_FrameWorstCase)->Unit(benchmark::kMicrosecond);

// A click on the largest map that hits no cell, so the whole scan runs.
void BM_PickCellLargestMap(benchmark::State& state) {
    if (!EnsureEditor()) {
        state.SkipWithError("no screen or artwork");
        return;
    }
    Map map;
    InitMap(map, 256, 510, 32);
    ResetView();
    viewX = 100;
    viewY = 300;
    mouseX = 400;
    mouseY = 550;  // in the panel
    for (auto _ : state) benchmark::DoNotOptimize(PickCell(map));
}
BENCHMARK(BM_PickCellLargestMap)->Unit(benchmark::kNanosecond);

// For comparison: the same pick as a scan of every grid position that lets
// IsVisible choose, which PickCell's window scan replaces.
void BM_PickCellWholeGridScan(benchmark::State& state) {
    Map map;
    InitMap(map, 256, 510, 32);
    ResetView();
    viewX = 100;
    viewY = 300;
    mouseX = 400;
    mouseY = 550;
    auto pick = [] {
        for (int x = -25; x < int(mapWidth); ++x)
            for (int y = 0; y < int(mapHeight); ++y) {
                if ((x + y) & 1) continue;
                const CellPos p{int16_t(x), int16_t(y)};
                if (IsVisible(p) && InDiamond((x - viewX + 1) * 32, (y - viewY + 1) * 16)) return p;
            }
        return noCell;
    };
    for (auto _ : state) benchmark::DoNotOptimize(pick());
}
BENCHMARK(BM_PickCellWholeGridScan)->Unit(benchmark::kMicrosecond);

Uint32 benchTicks = 0;
Uint32 BenchTicks() { return benchTicks; }

// Passes of the main loop on the largest map, each a whole frame and the
// refresh's look at the clock, with a change since the last copy in every
// pass. With `refreshDue` the first pass of each iteration finds a minute
// gone and hands a copy to the writer thread; the second is drawn while it
// writes. The writer is waited for outside the timing, as the editor never
// waits for it, and so that both sides start each iteration alike (caches
// gone cold while the writer worked), each then pauses as long as a write
// takes.
void RunPasses(benchmark::State& state, int passes, bool refreshDue) {
    if (!EnsureEditor()) {
        state.SkipWithError("no screen or artwork");
        return;
    }
    char folder[] = "/tmp/mapeditor-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no folder for the copies");
        return;
    }
    Map map;
    InitMap(map, 256, 510, 32);
    for (size_t i = 0; i < map.cells.size(); ++i) map.cells[i] = Cell(int16_t(i % 9 - 3), int16_t(i % 33), i % 7 == 0);
    ResetView();
    viewX = 100;
    viewY = 300;
    ReadTicks = BenchTicks;
    benchTicks = 0;
    SetUnsavedCopies(folder, "");
    MarkWorkSaved(map, "largest.map");
    viewDrawn = false;
    DrawFrame(map);
    int16_t owner = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < passes; ++pass) {
            map.cells[12345].owner = owner = int16_t(owner % 31 + 1);
            if (refreshDue && pass == 0) benchTicks += copyRefreshInterval;
            viewDrawn = false;
            DrawFrame(map);
            RefreshUnsavedCopy(map);
        }
        state.PauseTiming();
        WaitForCopy();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        state.ResumeTiming();
    }
    ReadTicks = SDL_GetTicks;
    std::string error;
    PruneUnsavedCopies(folder, 0, "", error);
    rmdir(folder);
}

void BM_FrameLargestMap(benchmark::State& state) { RunPasses(state, 1, false); }
// A fixed count: every iteration pauses for the writer.
BENCHMARK(BM_FrameLargestMap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);
void BM_FrameLargestMapRefreshDue(benchmark::State& state) { RunPasses(state, 1, true); }
BENCHMARK(BM_FrameLargestMapRefreshDue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);
void BM_TwoFramesLargestMap(benchmark::State& state) { RunPasses(state, 2, false); }
BENCHMARK(BM_TwoFramesLargestMap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);
void BM_TwoFramesLargestMapRefreshDue(benchmark::State& state) { RunPasses(state, 2, true); }
BENCHMARK(BM_TwoFramesLargestMapRefreshDue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

// What the writer thread does for one refresh of the largest map: the text,
// the safe write and its flush to the disk; off the frame.
void BM_CopyWriteLargestMap(benchmark::State& state) {
    char folder[] = "/tmp/mapeditor-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no folder for the copies");
        return;
    }
    SizedMap map;
    map.grid = GridSize{256, 510};
    InitMap(map.map, 256, 510, 32);
    for (size_t i = 0; i < map.map.cells.size(); ++i)
        map.map.cells[i] = Cell(int16_t(i % 9 - 3), int16_t(i % 33), i % 7 == 0);
    const std::string path = std::string(folder) + "/2026-12-13T10-42-05-largest.map";
    std::string error;
    for (auto _ : state) {
        if (!WriteUnsavedCopy(map.map, map.grid, path, error)) state.SkipWithError(error.c_str());
    }
    unlink(path.c_str());
    rmdir(folder);
}
BENCHMARK(BM_CopyWriteLargestMap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
