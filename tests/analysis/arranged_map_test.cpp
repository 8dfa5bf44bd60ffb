// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "analysis/arranged_map.h"
#include "analysis/map_generator.h"
#include "analysis/site_layout.h"
#include "analysis/team_balance.h"
#include "tests/analysis/generated_map_checks.h"

namespace {

// Neighbours are gathered into a set, so comparisons ignore their order and any repeats.
std::set<size_t> Neighbours(GridSize grid, size_t cell) {
    std::set<size_t> out;
    ForEachNeighbour(grid, cell, [&](size_t next) { out.insert(next); });
    return out;
}

// An isometry takes every cell's neighbours to its image's neighbours; the
// grids are small and odd-shaped so that the wrap and the cut rows are in play.
template <typename Map>
void ExpectKeepsNeighbours(GridSize grid, Map image, const std::string& what) {
    // The map holds width * (height / 2) cells, the same count the generated maps are checked
    // against. For example, 8x6 gives 24 cells.
    const size_t count = size_t(grid.width) * (grid.height / 2);
    std::set<size_t> images;
    for (size_t cell = 0; cell < count; ++cell) {
        images.insert(image(cell));
        std::set<size_t> mapped;
        for (size_t next : Neighbours(grid, cell)) mapped.insert(image(next));
        // The image of each neighbour must be exactly a neighbour of the image, no more and no
        // fewer.
        EXPECT_EQ(mapped, Neighbours(grid, image(cell))) << what << " at cell " << cell;
    }
    // With every cell's image collected, a set as large as the cell count shows that no two cells
    // map to one.
    EXPECT_EQ(images.size(), count) << what << ": not one to one";
}

TEST(ArrangedMap, MirrorAndShiftKeepTheNeighbourRelation) {
    for (GridSize grid : {GridSize{8, 6}, GridSize{12, 10}, GridSize{20, 4}}) {
        const std::string size = std::to_string(grid.width) + "x" + std::to_string(grid.height);
        ExpectKeepsNeighbours(grid, [&](size_t c) { return MirrorCell(grid, c); }, "mirror " + size);
        // The negative shift tests the wrap in the other direction.
        for (int columns : {2, 4, -6}) {
            ExpectKeepsNeighbours(grid, [&](size_t c) { return ShiftedCell(grid, c, columns); },
                                  "shift " + std::to_string(columns) + " " + size);
        }
        for (size_t c = 0; c < size_t(grid.width) * (grid.height / 2); ++c) {
            // Mirroring twice returns each cell, so the mirror is its own inverse.
            EXPECT_EQ(MirrorCell(grid, MirrorCell(grid, c)), c);
            // Columns 0 and width / 2 are the axes: their cells stay.
            const int x = CellPoint(grid, c).x;
            // For 8 columns, exactly the cells in columns 0 and 4 map to themselves.
            EXPECT_EQ(MirrorCell(grid, c) == c, x == 0 || x == grid.width / 2) << size << " cell " << c;
        }
    }
}

// Everything a site's line of `balance` holds but its place and owner.
std::vector<long> SiteFigures(const Fairness& f, const Reach& reach, size_t s) {
    // The figures are compared as one list: the site's five counts, its flat land per fairness
    // radius, then its column of the reach curve.
    const SiteFairness& site = f.sites[s];
    std::vector<long> out = {site.localLand, site.territory, site.territoryFlat, site.nearestOpponent,
                             site.nearestOpponentByLand};
    out.insert(out.end(), site.flatLand.begin(), site.flatLand.end());
    for (const std::vector<long>& flat : reach.flatLand) out.push_back(flat[s]);
    return out;
}

size_t SiteOf(const Fairness& f, int owner) {
    for (size_t s = 0; s < f.sites.size(); ++s) {
        if (f.sites[s].owner == owner) return s;
    }
    // A missing owner is recorded as a failure. Index 0 is returned so the caller can carry on.
    ADD_FAILURE() << "no site of player " << owner;
    return 0;
}

void ExpectSymmetricMap(const GenerateRequest& r, const SizedMap& g) {
    const std::string what = Describe(r) + " " + SymmetryName(r.symmetry);
    const GridSize grid = g.grid;
    const std::vector<Cell>& cells = g.map.cells;
    ASSERT_EQ(cells.size(), size_t(r.width) * size_t(r.height / 2)) << what;
    long water = 0;
    for (size_t c = 0; c < cells.size(); ++c) {
        // A cell counts as water when its height is 0 or below.
        water += cells[c].height <= 0;
        ASSERT_TRUE(cells[c].height >= lowestHeight && cells[c].height <= highestHeight) << what;
        ForEachNeighbour(grid, c, [&](size_t n) {
            // Neighbouring heights may differ by at most one.
            EXPECT_LE(std::abs(cells[c].height - cells[n].height), 1) << what << ": slope at cell " << c;
        });
        // Rotate copies one slice of width / players columns. For example, 128 wide with 4 players
        // shifts by 32. Every other symmetry in these cases is mirror.
        const size_t image = r.symmetry == Symmetry::rotate ? ShiftedCell(grid, c, r.width / r.players) : MirrorCell(grid, c);
        ASSERT_EQ(cells[c].height, cells[image].height) << what << ": cell " << c << " and its image " << image;
    }
    // The water share to the nearest cell of each piece: its copies repeat its rounding.
    const long pieces = r.symmetry == Symmetry::rotate ? r.players : 2;
    const long pieceCells = long(cells.size()) / pieces;
    // The water share is rounded per piece, with +50 then /100, and then multiplied. For example,
    // 128x64 at 40% with 4 players gives 4096 cells, 1024 a piece, 41010 / 100 = 410 each, so 1640
    // in all. Rounding the whole map instead would give 1638.
    EXPECT_EQ(water, pieces * ((long(r.waterPercent) * pieceCells + 50) / 100)) << what;

    const Fairness f = MeasureFairness(g, defaultFairnessRadius);
    const Reach reach = MeasureReach(g, f);
    ASSERT_EQ(int(f.sites.size()), r.players) << what;
    const int perHalf = r.players / 2;
    for (const SiteFairness& site : f.sites) {
        EXPECT_TRUE(IsFlatLand(cells[site.cell])) << what;
        // The copy each site is measured against: the next slice's, or its mirror image.
        const int other = r.symmetry == Symmetry::rotate ? site.owner % r.players + 1
                          : site.owner <= perHalf     ? site.owner + perHalf
                                                      : site.owner - perHalf;
        const size_t o = SiteOf(f, other);
        const size_t expectedCell = r.symmetry == Symmetry::rotate ? ShiftedCell(grid, site.cell, r.width / r.players)
                                                                  : MirrorCell(grid, site.cell);
        EXPECT_EQ(f.sites[o].cell, expectedCell) << what << ": player " << site.owner;
        // The image's figures must equal the site's own, so every measure, the reach curve
        // included, is the same on both sides.
        EXPECT_EQ(SiteFigures(f, reach, o), SiteFigures(f, reach, SiteOf(f, site.owner))) << what << ": player "
                                                                                           << site.owner;
    }
    std::set<int> landmasses;
    for (const SiteFairness& site : f.sites) landmasses.insert(site.landmass);
    // No site may lie on landmass 0.
    EXPECT_EQ(landmasses.count(0), 0u) << what;
    if (r.layout == LandLayout::islands) {
        // Islands need a landmass per site; pangaea needs all sites on one.
        EXPECT_EQ(landmasses.size(), f.sites.size()) << what;
    }
    if (r.layout == LandLayout::pangaea) {
        EXPECT_EQ(landmasses.size(), 1u) << what;
    }
    // An empty text means the team layout check found nothing short.
    EXPECT_EQ(TeamLayoutShortfall(grid, f, r.teamSize), "") << what;
    if (r.layout == LandLayout::continents && r.teamSize > 1) {
        EXPECT_EQ(TeamLandmassShortfall(f, r.teamSize), "") << what;
    }
}

// Each case runs seeds 1 to 3. Each map must keep every symmetry check, and the three maps' texts
// must all differ.
TEST(ArrangedMap, SymmetricMapsMeasureTheSameForEverySite) {
    struct Case { int width, height, players, water; LandLayout layout; Symmetry symmetry; int teamSize; };
    const Case cases[] = {
        {128, 64, 4, 40, LandLayout::pangaea, Symmetry::rotate, 1},
        {64, 64, 4, 60, LandLayout::islands, Symmetry::rotate, 1},
        {96, 64, 3, 40, LandLayout::continents, Symmetry::rotate, 1},
        {160, 96, 5, 30, LandLayout::pangaea, Symmetry::rotate, 1},
        {64, 64, 2, 40, LandLayout::continents, Symmetry::mirror, 1},
        {128, 64, 2, 50, LandLayout::islands, Symmetry::mirror, 1},
        {128, 128, 4, 40, LandLayout::pangaea, Symmetry::mirror, 2},
        {128, 64, 4, 50, LandLayout::islands, Symmetry::mirror, 2},
        {128, 64, 4, 50, LandLayout::continents, Symmetry::mirror, 2},
    };
    for (const Case& c : cases) {
        std::set<std::string> maps;
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            GenerateRequest r = Request(c.width, c.height, c.players, seed, c.water, c.layout);
            r.symmetry = c.symmetry;
            r.teamSize = c.teamSize;
            SizedMap g;
            std::string why;
            ASSERT_TRUE(GenerateMap(r, g, why)) << Describe(r) << ": " << why;
            ExpectSymmetricMap(r, g);
            maps.insert(Text(g));
        }
        EXPECT_EQ(maps.size(), 3u) << "seeds make the same map: " << c.width << "x" << c.height;
    }
}

// Teams without symmetry: pangaea and islands from the site layout,
// continents checked for a landmass per team.
TEST(ArrangedMap, TeammatesLieNearerEachOtherThanAnyOpponent) {
    struct Case { int width, height, players, teamSize, water; LandLayout layout; };
    const Case cases[] = {
        {64, 64, 4, 2, 40, LandLayout::pangaea},     {128, 128, 6, 2, 40, LandLayout::pangaea},
        {128, 128, 6, 3, 40, LandLayout::pangaea},    {128, 128, 8, 4, 30, LandLayout::pangaea},
        {64, 64, 6, 2, 40, LandLayout::islands},      {128, 128, 8, 2, 50, LandLayout::islands},
        {64, 64, 4, 2, 40, LandLayout::continents},   {128, 128, 8, 2, 40, LandLayout::continents},
        {128, 128, 6, 3, 40, LandLayout::continents},
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            GenerateRequest r = Request(c.width, c.height, c.players, seed, c.water, c.layout);
            r.teamSize = c.teamSize;
            SizedMap g;
            // A seed the generator cannot serve is skipped rather than failed.
            if (!GenerateGoodMap(r, g)) continue;
            const Fairness f = MeasureFairness(g, defaultFairnessRadius);
            EXPECT_EQ(TeamLayoutShortfall(g.grid, f, c.teamSize), "") << Describe(r);
            // Islands: each player's own, its teammates' the nearest islands by
            // its site; continents: one per team.
            std::set<int> landmasses;
            for (const SiteFairness& site : f.sites) landmasses.insert(site.landmass);
            // Continents expect one landmass per team. For example, 6 players in teams of 3 give
            // 2.
            const size_t expected = c.layout == LandLayout::islands      ? f.sites.size()
                                    : c.layout == LandLayout::continents ? size_t(c.players / c.teamSize)
                                                                         : 1u;
            EXPECT_EQ(landmasses.size(), expected) << Describe(r);
            if (c.layout == LandLayout::continents) {
                EXPECT_EQ(TeamLandmassShortfall(f, c.teamSize), "") << Describe(r);
            }
        }
    }
}

TEST(ArrangedMap, TeamsKeepTogetherJudgesByTheFarthestTeammate) {
    const GridSize grid{64, 64};
    // CellIndexAt turns a column and row into a cell index.
    const auto at = [&](int x, int y) { return CellIndexAt(grid, x, y); };
    // Teams of two in a row: 1 and 2 four columns apart, 3 and 4 further on.
    EXPECT_TRUE(TeamsKeepTogether(grid, {at(10, 20), at(14, 20), at(30, 20), at(34, 20)}, 2));
    // Player 2's opponent 3 is as near as its teammate 1.
    EXPECT_FALSE(TeamsKeepTogether(grid, {at(10, 20), at(20, 20), at(30, 20), at(40, 20)}, 2));
    // Round the wrap: 1 at column 2 and 2 at column 62 are two steps apart.
    EXPECT_TRUE(TeamsKeepTogether(grid, {at(2, 20), at(62, 20), at(30, 20), at(34, 20)}, 2));
    // With teams of one there is no teammate to judge, and the layout holds.
    EXPECT_TRUE(TeamsKeepTogether(grid, {at(2, 20), at(40, 20)}, 1));
}

TEST(ArrangedMap, ImpossibleRequestsAreRefusedWithTheirReason) {
    struct Case {
        int width, height, players, water;
        LandLayout layout;
        Symmetry symmetry;
        int teamSize;
        const char* reason;
    };
    const Case cases[] = {
        {64, 64, 32, 40, LandLayout::continents, Symmetry::none, 1,
         "64x64 with 40% water has 2048 cells, 1229 of them land; continents for 16 landing sites or more need 256 "
         "cells a site, so 32 need 8192 (4916 of land)"},
        {48, 48, 24, 20, LandLayout::continents, Symmetry::none, 1,
         "48x48 with 20% water has 1152 cells, 922 of them land; continents for 16 landing sites or more need 256 "
         "cells a site, so 24 need 6144 (4917 of land)"},
        {64, 64, 6, 40, LandLayout::pangaea, Symmetry::none, 4, "6 players cannot make teams of 4"},
        {64, 64, 3, 40, LandLayout::pangaea, Symmetry::rotate, 1,
         "rotate needs a width that is a multiple of 6 and 48 or more (a slice per player of 16 columns or more, an "
         "even number): 64 does not serve 3 players; widths 60 and 66 do"},
        {64, 64, 8, 40, LandLayout::pangaea, Symmetry::rotate, 1,
         "rotate needs a width that is a multiple of 16 and 128 or more (a slice per player of 16 columns or more, an "
         "even number): 64 does not serve 8 players; width 128 does"},
        {64, 64, 1, 40, LandLayout::pangaea, Symmetry::rotate, 1, "rotate gives each player a slice"},
        {128, 64, 4, 40, LandLayout::continents, Symmetry::rotate, 1, "continents for 4 players or more cannot"},
        {128, 64, 4, 40, LandLayout::pangaea, Symmetry::rotate, 2, "no teammate is nearer than an opponent"},
        {64, 64, 3, 40, LandLayout::pangaea, Symmetry::mirror, 1, "mirror makes two halves: for two players or two teams"},
        {64, 64, 4, 40, LandLayout::pangaea, Symmetry::mirror, 1, "4 players need teams of 2 (--teams 2)"},
        {66, 64, 2, 40, LandLayout::pangaea, Symmetry::mirror, 1, "66 does not serve 2 players; widths 64 and 68 do"},
        {28, 64, 2, 40, LandLayout::pangaea, Symmetry::mirror, 1, "28 does not serve 2 players; width 32 does"},
        // The generator's own refusals come first.
        {64, 16, 4, 90, LandLayout::pangaea, Symmetry::rotate, 1, "64x16 with 90% water has 51 land cells; 4 landing"},
        {128, 64, 4, 0, LandLayout::islands, Symmetry::rotate, 1, "has no water to part landmasses"},
    };
    // Only seed 1 is tried, and each refusal must come from GenerateMap itself.
    for (const Case& c : cases) {
        GenerateRequest r = Request(c.width, c.height, c.players, 1, c.water, c.layout);
        r.symmetry = c.symmetry;
        r.teamSize = c.teamSize;
        SizedMap g;
        std::string why;
        EXPECT_FALSE(GenerateMap(r, g, why)) << Describe(r);
        // The reason need only contain the expected text, so a case can check just a part of a
        // long message.
        EXPECT_NE(why.find(c.reason), std::string::npos) << Describe(r) << ": " << why;
        // Each refusal must be a single line.
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
}

TEST(ArrangedMap, SymmetryNamesReadBack) {
    for (Symmetry symmetry : {Symmetry::none, Symmetry::mirror, Symmetry::rotate}) {
        Symmetry read = Symmetry::none;
        EXPECT_TRUE(ParseSymmetry(SymmetryName(symmetry), read));
        EXPECT_EQ(read, symmetry);
    }
    Symmetry read = Symmetry::mirror;
    // Wrong case, another word and a trailing space are all refused.
    for (const char* wrong : {"", "Mirror", "rotation", "none "}) EXPECT_FALSE(ParseSymmetry(wrong, read)) << wrong;
    // A failed parse leaves the previous value in place.
    EXPECT_EQ(read, Symmetry::mirror);
}

}  // namespace
