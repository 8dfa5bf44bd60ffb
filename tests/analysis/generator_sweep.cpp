// SPDX-License-Identifier: MIT
// The generator's promises over seeds 1..20 of every request they are made
// for: heavier than the unit tests, so labelled apart (ctest -L sweep) and
// run by the plain stage of the test command only. Prints the worst figures
// of each row, the ones the README quotes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "analysis/fairness.h"
#include "analysis/map_generator.h"
#include "analysis/terrain_measures.h"
#include "tests/analysis/generated_map_checks.h"

namespace {

constexpr uint32_t seedCount = 20;

struct Worst {
    int made = 0;
    std::vector<double> flat;  // per radius of the profile
    double territory = 1, opponent = 1, straight = 0;
    std::set<std::vector<long>> layouts;
};

// Generates seeds 1..20 of one request, checks every map made and returns
// the worst of its measures.
Worst Sweep(int width, int height, int players, int water, LandLayout layout) {
    Worst worst;
    for (uint32_t seed = 1; seed <= seedCount; ++seed) {
        const GenerateRequest r = Request(width, height, players, seed, water, layout);
        SizedMap g;
        std::string why;
        if (!GenerateMap(r, g, why)) continue;
        ++worst.made;
        ExpectGoodMap(r, g);
        const Fairness f = MeasureFairness(g, defaultFairnessRadius);
        if (worst.flat.empty()) worst.flat.assign(f.radii.size(), 1.0);
        for (size_t i = 0; i < f.radii.size() && i < worst.flat.size(); ++i)
            if (f.flatRatio[i]) worst.flat[i] = std::min(worst.flat[i], *f.flatRatio[i]);
        if (f.territoryJain) worst.territory = std::min(worst.territory, *f.territoryJain);
        if (f.opponentRatio) worst.opponent = std::min(worst.opponent, *f.opponentRatio);
        worst.straight = std::max(worst.straight, StraightCoastPercent(g.grid, g.map.cells));
        std::vector<size_t> sites;
        for (const SiteFairness& site : f.sites) sites.push_back(site.cell);
        worst.layouts.insert(LayoutKey(g.grid, sites));
    }
    std::printf("%dx%d/%d %2d%% %-10s made %2d of %u  flat", width, height, players, water, LayoutName(layout),
                worst.made, seedCount);
    for (const double ratio : worst.flat) std::printf(" %.3f", ratio);
    std::printf("  territory %.3f  opponent %.3f  straight %.1f%%  layouts %zu\n", worst.territory, worst.opponent,
                worst.straight, worst.layouts.size());
    return worst;
}

// One test per layout, so that ctest runs them side by side.
class PromisedSizes : public testing::TestWithParam<LandLayout> {};
class SmallestMaps : public testing::TestWithParam<LandLayout> {};

TEST_P(PromisedSizes, AtFortyPercentWater) {
    const LandLayout layout = GetParam();
    struct Size { int width, height, players; };
    for (const Size size : {Size{64, 64, 4}, Size{128, 128, 8}, Size{256, 510, 32}}) {
        const Worst worst = Sweep(size.width, size.height, size.players, 40, layout);
        EXPECT_EQ(worst.made, int(seedCount)) << size.width << "x" << size.height << " " << LayoutName(layout);
        EXPECT_GE(worst.layouts.size(), 15u) << size.width << "x" << size.height << " " << LayoutName(layout);
    }
}

// Every player count 2..8 on the smallest promised map at the water shares
// of the promise. Eight players as pangaea at 60 % water leave about 100
// land cells a site, and some seeds are refused (the README says so); the
// rest are made.
TEST_P(SmallestMaps, TwoToEightPlayersAtEveryWaterShare) {
    const LandLayout layout = GetParam();
    for (int water : {20, 40, 60}) {
        for (int players = 2; players <= 8; ++players) {
            const Worst worst = Sweep(64, 64, players, water, layout);
            const bool crowded = layout == LandLayout::pangaea && players == 8 && water == 60;
            EXPECT_GE(worst.made, crowded ? 15 : int(seedCount))
                << players << " players, " << water << "% water, " << LayoutName(layout);
            EXPECT_GE(worst.layouts.size(), 15u) << players << " players, " << water << "% water, " << LayoutName(layout);
        }
    }
}

std::string NameOfLayout(const testing::TestParamInfo<LandLayout>& info) { return LayoutName(info.param); }

INSTANTIATE_TEST_SUITE_P(GeneratorSweep, PromisedSizes, testing::ValuesIn(allLayouts), NameOfLayout);
INSTANTIATE_TEST_SUITE_P(GeneratorSweep, SmallestMaps, testing::ValuesIn(allLayouts), NameOfLayout);

}  // namespace
