// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/team_balance.h"

namespace {

// Islands of flat land in a sea, one per site: players 1..3 on 9 cells,
// player 4 on 25, and a site nobody owns on 9.
SizedMap TeamIslands() {
    SizedMap m;
    m.grid = GridSize{80, 16};
    InitMap(m.map, 80, 16, 4);
    m.map.cells.assign(size_t(80) * 8, Cell(-1, 0, false));
    const struct { int x, radius, owner; } islands[] = {{8, 1, 1}, {24, 1, 2}, {40, 1, 3}, {56, 2, 4}, {72, 1, 0}};
    for (const auto& island : islands) {
        const size_t site = CellIndexAt(m.grid, island.x, 8);
        for (size_t c = 0; c < m.map.cells.size(); ++c) {
            if (StepDistance(m.grid, c, site) <= island.radius) m.map.cells[c].height = 1;
        }
        m.map.cells[site].landingSite = true;
        m.map.cells[site].owner = int16_t(island.owner);
    }
    return m;
}

TEST(TeamBalance, TeamsAddUpTheirPlayersAndComparePoorestWithRichest) {
    const SizedMap m = TeamIslands();
    const Fairness f = MeasureFairness(m, defaultFairnessRadius);
    const Reach reach = MeasureReach(m, f);
    const TeamBalance pairs = MeasureTeams(f, reach, 4, 2);
    ASSERT_EQ(pairs.teams.size(), 2u);
    EXPECT_EQ(pairs.teams[0].owners, (std::vector<int>{1, 2}));
    EXPECT_EQ(pairs.teams[1].owners, (std::vector<int>{3, 4}));
    EXPECT_EQ(pairs.teams[0].territory, 18);
    EXPECT_EQ(pairs.teams[1].territory, 34);
    EXPECT_EQ(pairs.teamless, 1);
    EXPECT_EQ(pairs.radii, reach.radii);
    ASSERT_TRUE(pairs.territoryRatio);
    EXPECT_NEAR(*pairs.territoryRatio, 18.0 / 34.0, 1e-9);
    ASSERT_EQ(pairs.flatRatio.size(), reach.radii.size());
    for (size_t r = 0; r < reach.radii.size(); ++r) {
        // The islands are all within radius 3 of their sites.
        EXPECT_EQ(pairs.teams[0].flatLand[r], 18) << reach.radii[r];
        EXPECT_EQ(pairs.teams[1].flatLand[r], 34) << reach.radii[r];
        ASSERT_TRUE(pairs.flatRatio[r]);
        EXPECT_NEAR(*pairs.flatRatio[r], 18.0 / 34.0, 1e-9);
    }
    const std::string text = FormatTeamsText(pairs);
    EXPECT_NE(text.find("Team territory ratio (poorest / richest): 0.5294\n"), std::string::npos) << text;
    EXPECT_NE(text.find("1,2"), std::string::npos) << text;
    EXPECT_NE(text.find("Sites in no team: 1\n"), std::string::npos) << text;
    const std::string json = FormatTeamsJson(pairs);
    EXPECT_NE(json.find("{\"team\": 2, \"players\": [3, 4], \"territory\": 34, \"flatLand\": [34"), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"territoryRatio\": 0.529412"), std::string::npos) << json;

    // Teams of one are the players themselves; one team has nothing to compare.
    const TeamBalance single = MeasureTeams(f, reach, 4, 1);
    ASSERT_TRUE(single.territoryRatio);
    EXPECT_NEAR(*single.territoryRatio, 9.0 / 25.0, 1e-9);
    const TeamBalance whole = MeasureTeams(f, reach, 4, 4);
    EXPECT_FALSE(whole.territoryRatio);
    EXPECT_NE(FormatTeamsJson(whole).find("\"territoryRatio\": null"), std::string::npos);
}

// Teams 1 (players 1, 2) and 2 (players 3, 4) on two landmasses parted by
// water round the wrap too.
TEST(TeamBalance, ALandmassPerTeam) {
    SizedMap m;
    m.grid = GridSize{32, 4};
    InitMap(m.map, 32, 4, 4);
    for (size_t c = 0; c < m.map.cells.size(); ++c) {
        const int x = CellPoint(m.grid, c).x;
        m.map.cells[c] = Cell(int16_t(x <= 10 || (x >= 18 && x <= 26) ? 1 : -1), 0, false);
    }
    const int siteX[] = {2, 6, 20, 24};
    for (int k = 0; k < 4; ++k) m.map.cells[CellIndexAt(m.grid, siteX[k], 0)] = Cell(1, int16_t(k + 1), true);
    EXPECT_EQ(TeamLandmassShortfall(MeasureFairness(m, defaultFairnessRadius), 2), "");
    // Teams of one each share a landmass with another; one team of four spans two.
    EXPECT_EQ(TeamLandmassShortfall(MeasureFairness(m, defaultFairnessRadius), 1), "teams 1 and 2 share landmass 1");
    EXPECT_EQ(TeamLandmassShortfall(MeasureFairness(m, defaultFairnessRadius), 4),
              "team 1's players lie on landmasses 1 and 2");
}

}  // namespace
