// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "analysis/map_generator.h"
#include "analysis/steep_slopes.h"
#include "analysis/terrain_measures.h"
#include "map/map_file.h"

namespace {

std::string Describe(const GenerateRequest& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + " players " + std::to_string(r.players) +
           " seed " + std::to_string(r.seed) + " water " + std::to_string(r.waterPercent) + " " +
           LayoutName(r.layout);
}

GenerateRequest Request(int width, int height, int players, uint32_t seed, int water,
                        LandLayout layout = LandLayout::continents) {
    GenerateRequest r;
    r.width = width;
    r.height = height;
    r.players = players;
    r.seed = seed;
    r.waterPercent = water;
    r.layout = layout;
    return r;
}

std::string Text(const SizedMap& g) {
    std::string text;
    FormatMapText(g.map, g.grid, text);
    return text;
}

constexpr LandLayout layouts[] = {LandLayout::islands, LandLayout::continents, LandLayout::pangaea};

// Everything a generated map promises, checked on the map as its file holds
// it and measured afresh, against the bars as decimals.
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
    long perLevel[highestHeight - lowestHeight + 1] = {};
    std::vector<int> siteOwners;
    for (const Cell& c : parsed.map.cells) {
        ASSERT_TRUE(c.height >= lowestHeight && c.height <= highestHeight) << what << ": height " << c.height;
        ++perLevel[c.height - lowestHeight];
        if (c.height <= 0) ++water;
        if (c.landingSite) {
            EXPECT_TRUE(c.height == 1 || c.height == 2) << what << ": a landing site off flat land";
            siteOwners.push_back(c.owner);
        } else {
            EXPECT_EQ(c.owner, 0) << what << ": an owned cell that is no landing site";
        }
    }
    EXPECT_EQ(ForEachSteepSlope(parsed, [](const SteepSlope&) {}), 0) << what;
    EXPECT_EQ(water, (long(r.waterPercent) * cells + 50) / 100) << what;  // the nearest whole number of cells
    if (r.width >= 64 && r.height >= 64 && r.waterPercent >= 20 && r.waterPercent <= 60) {
        for (int level = lowestHeight; level <= highestHeight; ++level)
            EXPECT_GE(400 * perLevel[level - lowestHeight], cells) << what << ": level " << level;
    }
    std::sort(siteOwners.begin(), siteOwners.end());
    std::vector<int> players;
    for (int k = 1; k <= r.players; ++k) players.push_back(k);
    ASSERT_EQ(siteOwners, players) << what;
    if (r.players < 2) return;

    const Fairness f = MeasureFairness(parsed, defaultFairnessRadius);
    ASSERT_EQ(f.radii, (std::vector<int>{4, 6, 9, 12})) << what;
    for (size_t i = 0; i < f.radii.size(); ++i) {
        ASSERT_TRUE(f.flatRatio[i]) << what;
        EXPECT_GE(*f.flatRatio[i], f.radii[i] <= 6 ? 0.85 : 0.75) << what << ": radius " << f.radii[i];
    }
    ASSERT_TRUE(f.territoryJain && f.opponentRatio) << what;
    EXPECT_GE(*f.territoryJain, 0.9) << what;
    EXPECT_GE(*f.opponentRatio, 0.8) << what;

    std::set<int> holding;
    for (const SiteFairness& site : f.sites) {
        int sharing = 0;
        for (const SiteFairness& other : f.sites) sharing += other.landmass == site.landmass;
        holding.insert(site.landmass);
        if (r.layout == LandLayout::islands) {
            EXPECT_EQ(sharing, 1) << what;
        } else if (r.layout == LandLayout::continents) {
            EXPECT_GE(sharing, 2) << what;
        }
    }
    if (r.layout == LandLayout::continents && r.players >= 4) {
        EXPECT_GE(holding.size(), 2u) << what;
    } else if (r.layout == LandLayout::pangaea) {
        EXPECT_EQ(holding.size(), 1u) << what;
    }

    if (r.width >= 64 && r.height >= 64) {
        EXPECT_LE(StraightCoastPercent(g.grid, g.map.cells), 20.0) << what;
        if (r.layout != LandLayout::islands) {
            std::vector<size_t> sites;
            for (const SiteFairness& site : f.sites) sites.push_back(site.cell);
            EXPECT_LE(MidlineWetterPoints(g.grid, g.map.cells, sites), 15.0) << what;
        }
    }
}

// Every layout, player counts and water shares, a few seeds each. Eight
// players on 64 x 64 as pangaea at 60 % water (about 100 land cells a
// site) are at times refused still (see the README), so left out.
TEST(Generate, EveryLayoutKeepsItsPromisesOnSmallMaps) {
    for (LandLayout layout : layouts) {
        for (int players = 2; players <= 8; ++players) {
            for (int water : {20, 40, 60}) {
                if (players == 8 && water == 60 && layout == LandLayout::pangaea) continue;
                for (uint32_t seed = 1; seed <= 2; ++seed) {
                    const GenerateRequest r = Request(64, 64, players, seed + 10 * uint32_t(players), water, layout);
                    SizedMap g;
                    std::string why;
                    ASSERT_TRUE(GenerateMap(r, g, why)) << Describe(r) << ": " << why;
                    ExpectGoodMap(r, g);
                }
            }
        }
    }
}

TEST(Generate, LargerAndOddShapedMaps) {
    struct Shape { int width, height, players; };
    const Shape shapes[] = {{128, 128, 8}, {128, 64, 5}, {64, 128, 3}, {256, 510, 32}};
    for (const Shape& shape : shapes) {
        for (LandLayout layout : layouts) {
            const GenerateRequest r = Request(shape.width, shape.height, shape.players, 3, 40, layout);
            SizedMap g;
            std::string why;
            ASSERT_TRUE(GenerateMap(r, g, why)) << Describe(r) << ": " << why;
            ExpectGoodMap(r, g);
        }
    }
}

// The layout of the sites (by the step distances between them) changes with the seed.
TEST(Generate, LayoutsVaryWithTheSeed) {
    for (LandLayout layout : layouts) {
        for (int players : {2, 4}) {
            std::set<std::vector<long>> seen;
            for (uint32_t seed = 1; seed <= 20; ++seed) {
                SizedMap g;
                std::string why;
                ASSERT_TRUE(GenerateMap(Request(64, 64, players, seed, 40, layout), g, why)) << why;
                std::vector<size_t> sites;
                for (const SiteFairness& site : MeasureFairness(g, defaultFairnessRadius).sites) sites.push_back(site.cell);
                seen.insert(LayoutKey(g.grid, sites));
            }
            EXPECT_GE(seen.size(), 15u) << LayoutName(layout) << " " << players << " players";
        }
    }
}

TEST(Generate, NoneOrOnePlayerTinyMapsAndTheWaterExtremes) {
    struct Case { int width, height, players, water; };
    const Case cases[] = {
        {64, 64, 0, 0}, {64, 64, 0, 40}, {64, 64, 0, 100}, {64, 64, 1, 0}, {64, 64, 1, 90},
        {64, 64, 4, 10}, {64, 64, 4, 80}, {32, 16, 2, 25}, {65534, 2, 3, 40}, {2, 65534, 3, 40}, {20, 20, 4, 40},
    };
    for (const Case& c : cases) {
        const GenerateRequest r = Request(c.width, c.height, c.players, 7, c.water);
        SizedMap g;
        std::string why;
        ASSERT_TRUE(GenerateMap(r, g, why)) << Describe(r) << ": " << why;
        ExpectGoodMap(r, g);
    }
}

// The odd answers of the earlier generator: 11 players refused on a map
// that held 12, 9 players losing levels.
TEST(Generate, PlayerCountsPastEightOnRoomyMaps) {
    for (int players : {9, 11, 12}) {
        const GenerateRequest r = Request(128, 128, players, 1, 40);
        SizedMap g;
        std::string why;
        ASSERT_TRUE(GenerateMap(r, g, why)) << Describe(r) << ": " << why;
        ExpectGoodMap(r, g);
    }
}

TEST(Generate, TheSameRequestMakesTheSameBytes) {
    for (LandLayout layout : layouts) {
        const GenerateRequest r = Request(128, 64, 5, 2024, 35, layout);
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
}

TEST(Generate, RefusesWhatCannotBeMadeWithTheRealReason) {
    struct Case { int width, height, players, water; const char* reason; };
    const Case cases[] = {
        {64, 64, 2, 100, "64x64 with 100% water has 0 land cells; 2 landing sites need 50 or more"},
        {64, 64, 4, 99, "64x64 with 99% water has 20 land cells; 4 landing sites need 100 or more"},
        {64, 64, 1, 99, "64x64 with 99% water has 20 land cells; 1 landing site needs 25 or more"},
        {8, 8, 32, 40, "8x8 with 40% water has 19 land cells; 32 landing sites need 800 or more"},
        {64, 64, 32, 40, "cannot place 32 landing sites fairly on 64x64 with 40% water as continents: in the last of "},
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

TEST(Generate, LayoutNamesReadBack) {
    for (LandLayout layout : layouts) {
        LandLayout read = LandLayout::continents;
        EXPECT_TRUE(ParseLayout(LayoutName(layout), read));
        EXPECT_EQ(read, layout);
    }
    LandLayout read = LandLayout::islands;
    for (const char* wrong : {"", "Islands", "pangea", "continent"}) EXPECT_FALSE(ParseLayout(wrong, read)) << wrong;
    EXPECT_EQ(read, LandLayout::islands);
}

}  // namespace
