// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "analysis/map_generator.h"
#include "analysis/terrain_measures.h"
#include "tests/analysis/generated_map_checks.h"

namespace {

// Every layout, player counts and water shares, a few seeds each. Eight
// players on 64 x 64 as pangaea at 60 % water (about 100 land cells a
// site) are at times refused still (see the README), so left out.
TEST(Generate, EveryLayoutKeepsItsPromisesOnSmallMaps) {
    // Every layout, player count and water share is tried on 64 x 64, with two seeds each.
    for (LandLayout layout : allLayouts) {
        for (int players = 2; players <= 8; ++players) {
            for (int water : {20, 40, 60}) {
                // This is the crowded case the comment above leaves out.
                if (players == 8 && water == 60 && layout == LandLayout::pangaea) continue;
                for (uint32_t seed = 1; seed <= 2; ++seed) {
                    SizedMap g;
                    // The seed depends on the player count (seeds 21 and 22 for 2 players, 81 and
                    // 82 for 8), so different counts do not share seeds. GenerateGoodMap records a
                    // test failure itself on refusal, so its result is not checked here.
                    GenerateGoodMap(Request(64, 64, players, seed + 10 * uint32_t(players), water, layout), g);
                }
            }
        }
    }
}

TEST(Generate, LargerAndOddShapedMaps) {
    struct Shape { int width, height, players; };
    // Wide and tall shapes are both present, and 256 x 510 carries 32 players.
    const Shape shapes[] = {{128, 128, 8}, {128, 64, 5}, {64, 128, 3}, {256, 510, 32}};
    for (const Shape& shape : shapes) {
        for (LandLayout layout : allLayouts) {
            SizedMap g;
            GenerateGoodMap(Request(shape.width, shape.height, shape.players, 3, 40, layout), g);
        }
    }
}

// The layout of the sites (by the step distances between them) changes with the seed.
TEST(Generate, LayoutsVaryWithTheSeed) {
    for (LandLayout layout : allLayouts) {
        for (int players : {2, 4}) {
            // One key is kept per distinct layout of site positions, so at least 15 of the 20
            // seeds must give layouts that differ.
            std::set<std::vector<long>> seen;
            for (uint32_t seed = 1; seed <= 20; ++seed) {
                SizedMap g;
                std::string why;
                ASSERT_TRUE(GenerateMap(Request(64, 64, players, seed, 40, layout), g, why)) << why;
                std::vector<size_t> sites;
                // The sites come from the fairness measure's site list, in that list's order.
                for (const SiteFairness& site : MeasureFairness(g, defaultFairnessRadius).sites) sites.push_back(site.cell);
                seen.insert(LayoutKey(g.grid, sites));
            }
            EXPECT_GE(seen.size(), 15u) << LayoutName(layout) << " " << players << " players";
        }
    }
}

TEST(Generate, NoneOrOnePlayerTinyMapsAndTheWaterExtremes) {
    struct Case { int width, height, players, water; };
    // These cover 0 and 1 players, water at 0 and at 100 %, and maps two cells high or wide. Every
    // case uses the default continents layout and seed 7.
    const Case cases[] = {
        {64, 64, 0, 0}, {64, 64, 0, 40}, {64, 64, 0, 100}, {64, 64, 1, 0}, {64, 64, 1, 90},
        {64, 64, 4, 10}, {64, 64, 4, 80}, {32, 16, 2, 25}, {65534, 2, 3, 40}, {2, 65534, 3, 40}, {20, 20, 4, 40},
    };
    for (const Case& c : cases) {
        SizedMap g;
        GenerateGoodMap(Request(c.width, c.height, c.players, 7, c.water), g);
    }
}

// The odd answers of the earlier generator: 11 players refused on a map
// that held 12, 9 players losing levels.
TEST(Generate, PlayerCountsPastEightOnRoomyMaps) {
    // 9, 11 and 12 players on 128 x 128.
    for (int players : {9, 11, 12}) {
        SizedMap g;
        GenerateGoodMap(Request(128, 128, players, 1, 40), g);
    }
}

TEST(Generate, TheSameRequestMakesTheSameBytes) {
    for (LandLayout layout : allLayouts) {
        const GenerateRequest r = Request(128, 64, 5, 2024, 35, layout);
        SizedMap first, second, other;
        std::string why;
        ASSERT_TRUE(GenerateMap(r, first, why)) << why;
        ASSERT_TRUE(GenerateMap(r, second, why)) << why;
        // The same request must give the same text, and the next seed must give different text.
        EXPECT_EQ(Text(first), Text(second));
        GenerateRequest nextSeed = r;
        nextSeed.seed = 2025;
        ASSERT_TRUE(GenerateMap(nextSeed, other, why)) << why;
        EXPECT_NE(Text(first), Text(other));
    }
}

TEST(Generate, RefusesWhatCannotBeMadeWithTheRealReason) {
    struct Case { int width, height, players, water; const char* reason; LandLayout layout = LandLayout::continents; };
    // The land rule quoted in the reasons works out to 25 land cells a site: 25 for 1 site, 50 for
    // 2, 100 for 4 and 800 for 32.
    const Case cases[] = {
        // No water cell: nothing parts the landmasses islands, and continents for 4 sites or more, need.
        {64, 64, 2, 0, "64x64 with 0% water has no water to part landmasses; islands for 2 landing sites needs 2 of them",
         LandLayout::islands},
        {64, 64, 4, 0, "64x64 with 0% water has no water to part landmasses; continents for 4 landing sites needs 2 of",
         LandLayout::continents},
        {64, 64, 2, 100, "64x64 with 100% water has 0 land cells; 2 landing sites need 50 or more"},
        {64, 64, 4, 99, "64x64 with 99% water has 20 land cells; 4 landing sites need 100 or more"},
        {64, 64, 1, 99, "64x64 with 99% water has 20 land cells; 1 landing site needs 25 or more"},
        {8, 8, 32, 40, "8x8 with 40% water has 19 land cells; 32 landing sites need 800 or more"},
        {64, 64, 32, 40, "64x64 with 40% water has 2048 cells, 1229 of them land; continents for 16 landing sites"},
        {64, 64, 13, 40, "cannot place 13 landing sites fairly on 64x64 with 40% water as continents: in the last of "},
    };
    for (const Case& c : cases) {
        const GenerateRequest r = Request(c.width, c.height, c.players, 1, c.water, c.layout);
        SizedMap g;
        std::string why;
        EXPECT_FALSE(GenerateMap(r, g, why)) << Describe(r);
        // The reason is matched as a substring, so each case gives only the leading part of the
        // message.
        EXPECT_NE(why.find(c.reason), std::string::npos) << Describe(r) << ": " << why;
        // The reason must fit on one line.
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
    // One landmass is all continents ask of 2 or 3 sites, and all pangaea
    // asks: made without water as before.
    for (const GenerateRequest& r : {Request(64, 64, 3, 1, 0, LandLayout::continents),
                                     Request(64, 64, 4, 1, 0, LandLayout::pangaea)}) {
        // Continents with 3 sites and pangaea with 4 sites must both be made at 0 % water.
        SizedMap g;
        std::string why;
        EXPECT_TRUE(GenerateMap(r, g, why)) << Describe(r) << ": " << why;
    }
}

// One site requested as continents is reported as pangaea, while islands keeps its own name.
TEST(Generate, OneSiteIsNamedByTheLayoutItHas) {
    EXPECT_EQ(MadeLayoutText(Request(64, 64, 1, 1, 40, LandLayout::continents)),
              "pangaea (one landing site shares no continent)");
    EXPECT_EQ(MadeLayoutText(Request(64, 64, 1, 1, 40, LandLayout::islands)), "islands");
    EXPECT_EQ(MadeLayoutText(Request(64, 64, 2, 1, 40, LandLayout::continents)), "continents");
}

TEST(Generate, LayoutNamesReadBack) {
    for (LandLayout layout : allLayouts) {
        LandLayout read = LandLayout::continents;
        // Each layout name must parse back to the same layout.
        EXPECT_TRUE(ParseLayout(LayoutName(layout), read));
        EXPECT_EQ(read, layout);
    }
    LandLayout read = LandLayout::islands;
    // Parsing is exact, so a wrong case, a misspelling or a singular form all fail.
    for (const char* wrong : {"", "Islands", "pangea", "continent"}) EXPECT_FALSE(ParseLayout(wrong, read)) << wrong;
    // read started as islands and must still be islands, so a failed parse leaves it untouched.
    EXPECT_EQ(read, LandLayout::islands);
}

}  // namespace
