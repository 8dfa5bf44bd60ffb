// SPDX-License-Identifier: MIT
// The cost of `mapeditor-tool heights` on the largest map (256 x 510): the export
// into a PNG file, and the import of a picture with and without much to
// re-level, alone and with the map file written as the command does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "analysis/heightmap.h"
#include "map/brushes.h"
#include "map/map_file.h"
#include "pictures/heightmap_file.h"

namespace {

std::string BenchFile(const char* suffix) {
    return "/tmp/heightmap_bench_" + std::to_string(long(getpid())) + suffix;
}

// Random levels; smoothed as the editor leaves a map, or left as noise
// that the import has to re-level almost everywhere.
SizedMap LargestMap(bool smoothed) {
    SizedMap parsed;
    parsed.grid.width = 256;
    parsed.grid.height = 510;
    parsed.map.playerCount = 8;
    std::mt19937 random(42);
    for (size_t i = 0; i < size_t(parsed.grid.width) * parsed.grid.height / 2; ++i)
        parsed.map.cells.emplace_back(int16_t(random() % 9 - 3), int16_t(random() % 9), random() % 50 == 0);
    if (smoothed) {
        RaiseSlopes(parsed.map, parsed.grid);
    }
    return parsed;
}

void BM_ExportLargest(benchmark::State& state) {
    const SizedMap map = LargestMap(true);
    const std::string picture = BenchFile(".png");
    std::string error;
    long clamped = 0;
    for (auto _ : state) {
        if (!WriteHeightmap(map, picture.c_str(), clamped, error)) state.SkipWithError(error.c_str());
    }
    std::remove(picture.c_str());
}
BENCHMARK(BM_ExportLargest)->Unit(benchmark::kMillisecond);

// args: smoothed (1) or noise (0); the map file written (1) or not (0)
void BM_ImportLargest(benchmark::State& state) {
    const bool smoothed = state.range(0) != 0;
    const bool writeMap = state.range(1) != 0;
    const std::string picture = BenchFile(".png");
    const std::string mapFile = BenchFile(".map");
    std::string error;
    long clamped = 0;
    if (!WriteHeightmap(LargestMap(smoothed), picture.c_str(), clamped, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SizedMap imported;
    long relevelled = 0;
    for (auto _ : state) {
        if (!ImportHeightmap(picture.c_str(), 8, imported, relevelled, error) ||
            (writeMap && !WriteMapFile(imported.map, imported.grid, mapFile.c_str(), error))) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.SetLabel(std::to_string(relevelled) + " cells re-levelled");
    std::remove(picture.c_str());
    std::remove(mapFile.c_str());
}
BENCHMARK(BM_ImportLargest)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);

}  // namespace
