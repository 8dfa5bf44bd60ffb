// SPDX-License-Identifier: MIT
#include "tests/analysis/generated_map_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "analysis/steep_slopes.h"
#include "analysis/terrain_measures.h"
#include "map/map_file.h"

// Builds the label that every failure message below carries, so a failing map can be traced back
// to its width, height, players, seed, water percent and layout.
std::string Describe(const GenerateRequest& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + " players " + std::to_string(r.players) +
           " seed " + std::to_string(r.seed) + " water " + std::to_string(r.waterPercent) + " " +
           LayoutName(r.layout);
}

GenerateRequest Request(int width, int height, int players, uint32_t seed, int water, LandLayout layout) {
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

// Everything a generated map promises, checked on the map as its file holds
// it and measured afresh, against the bars as decimals.
void ExpectGoodMap(const GenerateRequest& r, const SizedMap& g) {
    const std::string what = Describe(r);
    SizedMap parsed;
    std::string error;
    const std::string text = Text(g);
    // The map is formatted to text and parsed back, so the checks that follow see the map as its
    // file holds it.
    ASSERT_TRUE(ParseMapText(text.data(), text.size(), parsed, error)) << what << ": " << error;
    ASSERT_EQ(parsed.grid.width, r.width) << what;
    ASSERT_EQ(parsed.grid.height, r.height) << what;
    EXPECT_EQ(parsed.map.playerCount, r.players) << what;

    const long cells = long(parsed.map.cells.size());
    long water = 0;
    // One counter per height from lowestHeight to highestHeight. The ASSERT on each cell's height
    // returns before an out-of-range height could index past this array.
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
    // For example, 30 percent of 4096 cells is (122880 + 50) / 100 = 1229 water cells, which is
    // 1228.8 rounded.
    EXPECT_EQ(water, (long(r.waterPercent) * cells + 50) / 100) << what;  // the nearest whole number of cells
    if (r.width >= 64 && r.height >= 64 && r.waterPercent >= 20 && r.waterPercent <= 60) {
        // Each level must cover at least one cell in 400. On a 64 x 64 map of 4096 cells, that
        // means 11 cells or more.
        for (int level = lowestHeight; level <= highestHeight; ++level)
            EXPECT_GE(400 * perLevel[level - lowestHeight], cells) << what << ": level " << level;
    }
    std::sort(siteOwners.begin(), siteOwners.end());
    std::vector<int> players;
    for (int k = 1; k <= r.players; ++k) players.push_back(k);
    // The sorted owners must equal 1 .. players exactly: one site per player, with no repeated
    // owner and no owner 0.
    ASSERT_EQ(siteOwners, players) << what;
    // With fewer than two sites there is no opponent, and the ratios checked below would be empty.
    if (r.players < 2) return;

    const Fairness f = MeasureFairness(parsed, defaultFairnessRadius);
    ASSERT_EQ(f.radii, (std::vector<int>{4, 6, 9, 12})) << what;
    for (size_t i = 0; i < f.radii.size(); ++i) {
        ASSERT_TRUE(f.flatRatio[i]) << what;
        // The bar is 0.85 up to radius 6 and drops to 0.75 for the wider radii.
        EXPECT_GE(*f.flatRatio[i], f.radii[i] <= 6 ? 0.85 : 0.75) << what << ": radius " << f.radii[i];
    }
    ASSERT_TRUE(f.territoryJain && f.opponentRatio) << what;
    EXPECT_GE(*f.territoryJain, 0.9) << what;
    EXPECT_GE(*f.opponentRatio, 0.8) << what;

    std::set<int> holding;
    for (const SiteFairness& site : f.sites) {
        int sharing = 0;
        // The count includes the site itself, so 1 means a landmass of its own for islands, while
        // continents need another site alongside.
        for (const SiteFairness& other : f.sites) sharing += other.landmass == site.landmass;
        holding.insert(site.landmass);
        if (r.layout == LandLayout::islands) {
            EXPECT_EQ(sharing, 1) << what;
        } else if (r.layout == LandLayout::continents) {
            EXPECT_GE(sharing, 2) << what;
        }
    }
    // holding now has one entry per landmass that has at least one site.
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

// When generation fails, this records a non-fatal failure and returns false, so callers can skip
// using g. Otherwise it runs every check and returns true even when some of those checks failed.
bool GenerateGoodMap(const GenerateRequest& r, SizedMap& g) {
    std::string why;
    if (!GenerateMap(r, g, why)) {
        ADD_FAILURE() << Describe(r) << ": " << why;
        return false;
    }
    ExpectGoodMap(r, g);
    return true;
}
