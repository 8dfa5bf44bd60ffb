// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "analysis/map_generator.h"
#include "analysis/steep_slopes.h"
#include "map/map_file.h"

namespace {

std::string Describe(const GenerateRequest& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + " players " + std::to_string(r.players) +
           " seed " + std::to_string(r.seed) + " water " + std::to_string(r.waterPercent);
}

GenerateRequest Request(int width, int height, int players, uint32_t seed, int water) {
    GenerateRequest r;
    r.width = width;
    r.height = height;
    r.players = players;
    r.seed = seed;
    r.waterPercent = water;
    return r;
}

std::string Text(const SizedMap& g) {
    std::string text;
    FormatMapText(g.map, g.grid, text);
    return text;
}

// Everything a generated map promises, checked on the map as its file holds it.
void ExpectGoodMap(const GenerateRequest& r, const SizedMap& g) {
    const std::string what = Describe(r);
    SizedMap parsed;
    std::string error;
    const std::string text = Text(g);
    ASSERT_TRUE(ParseMapText(text.data(), text.size(), parsed, error)) << what << ": " << error;
    ASSERT_EQ(parsed.grid.width, r.width) << what;
    ASSERT_EQ(parsed.grid.height, r.height) << what;
    EXPECT_EQ(parsed.map.playerCount, r.players) << what;

    const long cells = long(parsed.map.cells.size());
    long water = 0;
    std::set<int> levels;
    std::vector<int> siteOwners;
    for (const Cell& c : parsed.map.cells) {
        EXPECT_TRUE(c.height >= lowestHeight && c.height <= highestHeight) << what << ": height " << c.height;
        levels.insert(c.height);
        if (c.height <= 0) ++water;
        if (c.landingSite) {
            EXPECT_GE(c.height, 1) << what << ": a landing site on water";
            EXPECT_LE(c.height, 2) << what << ": a landing site on a mountain";
            siteOwners.push_back(c.owner);
        } else {
            EXPECT_EQ(c.owner, 0) << what << ": an owned cell that is no landing site";
        }
    }
    EXPECT_EQ(ForEachSteepSlope(parsed, [](const SteepSlope&) {}), 0) << what;
    // The nearest whole number of cells to the share asked for.
    EXPECT_EQ(water, (long(r.waterPercent) * cells + 50) / 100) << what;
    EXPECT_LE(std::abs(100 * water - r.waterPercent * cells), cells) << what;  // within one percentage point
    if (r.width >= 64 && r.height >= 64 && r.waterPercent >= 10 && r.waterPercent <= 90) {
        EXPECT_EQ(levels.size(), 9u) << what;
    }
    std::sort(siteOwners.begin(), siteOwners.end());
    std::vector<int> players;
    for (int k = 1; k <= r.players; ++k) players.push_back(k);
    EXPECT_EQ(siteOwners, players) << what;

    // Measured afresh from the file's cells, against the bars as decimals.
    const Fairness f = MeasureFairness(parsed, defaultFairnessRadius);
    if (r.players >= 2) {
        ASSERT_TRUE(f.localLandRatio && f.territoryJain && f.opponentRatio) << what;
        EXPECT_GE(*f.localLandRatio, 0.9) << what;
        EXPECT_GE(*f.territoryJain, 0.95) << what;
        EXPECT_GE(*f.opponentRatio, 0.8) << what;
    }
}

TEST(Generate, FairAndWellFormedOverSizesPlayersWaterAndSeeds) {
    struct Shape { int width, height; std::vector<int> players; };
    const Shape shapes[] = {
        {64, 64, {2, 3, 4, 5, 6, 7, 8}},
        {128, 64, {2, 5, 8}},
        {64, 128, {3, 7}},
        {128, 128, {8}},
    };
    for (const Shape& shape : shapes) {
        for (int players : shape.players) {
            for (int water : {0, 10, 40, 90}) {
                for (uint32_t seed = 1; seed <= 3; ++seed) {
                    const GenerateRequest r = Request(shape.width, shape.height, players, seed, water);
                    SizedMap g;
                    std::string why;
                    ASSERT_TRUE(GenerateMap(r, g, why)) << Describe(r) << ": " << why;
                    ExpectGoodMap(r, g);
                }
            }
        }
    }
}

TEST(Generate, ThirtyTwoPlayersOnTheLargestMap) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        const GenerateRequest r = Request(256, 510, 32, seed, 40);
        SizedMap g;
        std::string why;
        ASSERT_TRUE(GenerateMap(r, g, why)) << Describe(r) << ": " << why;
        ExpectGoodMap(r, g);
    }
}

TEST(Generate, NoneOrOnePlayerAndTheWaterExtremes) {
    struct Case { int width, height, players, water; };
    const Case cases[] = {
        {64, 64, 0, 0}, {64, 64, 0, 40}, {64, 64, 0, 100}, {64, 64, 1, 0}, {64, 64, 1, 99},
        {2, 2, 1, 50}, {65534, 2, 3, 40}, {2, 65534, 3, 40}, {20, 20, 4, 40},
    };
    for (const Case& c : cases) {
        const GenerateRequest r = Request(c.width, c.height, c.players, 7, c.water);
        SizedMap g;
        std::string why;
        ASSERT_TRUE(GenerateMap(r, g, why)) << Describe(r) << ": " << why;
        ExpectGoodMap(r, g);
    }
}

TEST(Generate, TheSameRequestMakesTheSameBytes) {
    const GenerateRequest r = Request(128, 64, 5, 2024, 35);
    SizedMap first, second, other;
    std::string why;
    ASSERT_TRUE(GenerateMap(r, first, why)) << why;
    ASSERT_TRUE(GenerateMap(r, second, why)) << why;
    EXPECT_EQ(Text(first), Text(second));
    GenerateRequest nextSeed = r;
    nextSeed.seed = 2025;
    ASSERT_TRUE(GenerateMap(nextSeed, other, why)) << why;
    EXPECT_NE(Text(first), Text(other));
}

TEST(Generate, RefusesWhatCannotBeMadeFair) {
    struct Case { int width, height, players, water; const char* reason; };
    const Case cases[] = {
        {64, 64, 2, 100, "has 0 land cells, too few for 2 landing sites"},
        {8, 8, 32, 40, "has 19 land cells, too few for 32 landing sites"},
        {2, 2, 2, 0, "too small to spread 2 landing sites evenly"},
        {16, 16, 8, 40, "cannot place 8 landing sites fairly on 16x16 with 40% water: the "},
        {32, 32, 32, 40, "cannot place 32 landing sites fairly on 32x32 with 40% water: the "},
    };
    for (const Case& c : cases) {
        const GenerateRequest r = Request(c.width, c.height, c.players, 1, c.water);
        SizedMap g;
        std::string why;
        EXPECT_FALSE(GenerateMap(r, g, why)) << Describe(r);
        EXPECT_NE(why.find(c.reason), std::string::npos) << Describe(r) << ": " << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
}

}  // namespace
