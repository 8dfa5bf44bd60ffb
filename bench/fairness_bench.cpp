// SPDX-License-Identifier: MIT
// The costs of fair random maps: measuring a map's landing sites (balance)
// and generating maps of the sizes map makers ask for most, side by side.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "analysis/fairness.h"
#include "analysis/map_generator.h"
#include "pictures/overview_marks.h"
#include "pictures/overview_picture.h"

namespace {

GenerateRequest Request(int width, int height, int players, LandLayout layout = LandLayout::continents) {
    GenerateRequest request;
    request.width = width;
    request.height = height;
    request.players = players;
    request.seed = 1;
    request.waterPercent = 40;
    request.layout = layout;
    return request;
}

// args: width, height, players, layout (0 islands, 1 continents, 2 pangaea)
void BM_Generate(benchmark::State& state) {
    const GenerateRequest request =
        Request(int(state.range(0)), int(state.range(1)), int(state.range(2)), LandLayout(state.range(3)));
    for (auto _ : state) {
        SizedMap map;
        std::string why;
        if (!GenerateMap(request, map, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        benchmark::DoNotOptimize(map.map.cells.data());
    }
}
BENCHMARK(BM_Generate)
    ->ArgsProduct({{64}, {64}, {4}, {0, 1, 2}})
    ->ArgsProduct({{128}, {128}, {8}, {0, 1, 2}})
    ->ArgsProduct({{256}, {510}, {32}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// The measures alone on a generated map. args: width, height, players
void BM_Balance(benchmark::State& state) {
    SizedMap map;
    std::string why;
    if (!GenerateMap(Request(int(state.range(0)), int(state.range(1)), int(state.range(2))), map, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        const Fairness fairness = MeasureFairness(map, defaultFairnessRadius);
        benchmark::DoNotOptimize(fairness.sites.data());
    }
}
BENCHMARK(BM_Balance)->Args({64, 64, 4})->Args({256, 510, 32})->Unit(benchmark::kMillisecond);

// The overview picture's pixels of the largest map, territories tinted.
void BM_OverviewPixels(benchmark::State& state) {
    SizedMap map;
    std::string why;
    if (!GenerateMap(Request(256, 510, 32), map, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const OverviewMarks marks = MarksOfFairness(map, MeasureFairness(map, defaultFairnessRadius));
    int colours[playerColourCount][3] = {};
    for (auto _ : state) {
        const std::vector<uint8_t> pixels = DrawOverview(map, marks, colours);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_OverviewPixels)->Unit(benchmark::kMillisecond);

}  // namespace
