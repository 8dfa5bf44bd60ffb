// SPDX-License-Identifier: MIT
// Costs of the map operations a user waits for: one brush step with its
// whole-map smoothing, and saving or loading the largest map.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "map/brushes.h"
#include "map/map_file.h"

namespace {

// A hilly map: random heights, then smoothed, as a user would leave it.
void MakeHilly(Map& map, int width, int height) {
    InitMap(map, width, height, 32);
    std::mt19937 random(42);
    for (Cell& c : map.cells) {
        c = Cell(int16_t(random() % 9 - 3), int16_t(random() % 33), random() % 50 == 0);
    }
    RaiseSlopes(map);
}

// args: width, height, raise (1) or lower (0)
void BM_BrushStep(benchmark::State& state) {
    Map map;
    MakeHilly(map, int(state.range(0)), int(state.range(1)));
    const bool raise = state.range(2) != 0;
    const CellPos at{int16_t(mapWidth / 2), int16_t(mapHeight / 2 / 2 * 2)};  // x + y even
    for (auto _ : state) {
        BrushCell(map, CurrentGrid(), at, BrushAltitude, 0, raise);
        benchmark::DoNotOptimize(map.cells.data());
    }
    state.SetLabel(std::to_string(map.cells.size()) + " cells");
}
BENCHMARK(BM_BrushStep)->Args({64, 64, 1})->Args({64, 64, 0})->Args({256, 510, 1})->Args({256, 510, 0})
    ->Unit(benchmark::kMicrosecond);

std::string BenchFile() { return "/tmp/map_bench_" + std::to_string(long(getpid())) + ".map"; }

void BM_SaveLargest(benchmark::State& state) {
    Map map;
    MakeHilly(map, 256, 510);
    const std::string name = BenchFile();
    std::string error;
    for (auto _ : state) {
        if (!SaveMap(map, name.c_str(), error)) state.SkipWithError(error.c_str());
    }
    std::remove(name.c_str());
}
BENCHMARK(BM_SaveLargest)->Unit(benchmark::kMillisecond);

void BM_LoadLargest(benchmark::State& state) {
    Map map;
    MakeHilly(map, 256, 510);
    const std::string name = BenchFile();
    std::string error;
    if (!SaveMap(map, name.c_str(), error)) state.SkipWithError(error.c_str());
    for (auto _ : state) {
        if (!LoadMap(map, name.c_str(), error)) state.SkipWithError(error.c_str());
    }
    std::remove(name.c_str());
}
BENCHMARK(BM_LoadLargest)->Unit(benchmark::kMillisecond);

}  // namespace
