// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/map_report.h"
#include "tests/map_fixture.h"

namespace {

TEST(MapReport, CountsOwnersLandingSitesHeightsAndSteepPairs) {
    // 8 x 4: 16 cells. Player 1 holds three cells and both landing sites,
    // owner 7 is no player of this two-player map, one height is out of range.
    SizedMap map = FlatMap(8, 4);
    map.map.playerCount = 2;
    // The site at 4,0 has height 0 and is counted as on water. The expected counts show that
    // height 0 and -3 count as water and heights 1 and 9 count as land.
    CellAt(map, 0, 0) = Cell(1, 1, true);
    CellAt(map, 2, 0) = Cell(1, 1, false);
    CellAt(map, 4, 0) = Cell(0, 1, true);
    // Both are too far from all seven neighbours they have (row 1 has none
    // above it, row 2 none below): 14 steep pairs.
    CellAt(map, 1, 1) = Cell(-3, 7, false);
    CellAt(map, 6, 2) = Cell(9, 0, false);

    const MapReport report = MakeReport(map);
    EXPECT_EQ(report.width, 8);
    EXPECT_EQ(report.height, 4);
    EXPECT_EQ(report.players, 2);
    EXPECT_EQ(report.cells, 16);
    EXPECT_EQ(report.landingSites, 2);
    // Every player up to playerCount gets an entry even with no cells, as player 2 does, and so
    // does any owner found on the map, such as 7.
    ASSERT_EQ(report.owners.size(), 4u);  // 0, 1, 2 (holding nothing) and 7
    EXPECT_EQ(report.owners.at(0).cells, 12);
    EXPECT_EQ(report.owners.at(1).cells, 3);
    EXPECT_EQ(report.owners.at(1).landingSites, 2);
    EXPECT_EQ(report.owners.at(1).landCells, 2);
    EXPECT_EQ(report.owners.at(1).waterCells, 1);
    EXPECT_EQ(report.owners.at(0).landCells, 1);  // the height 9
    EXPECT_EQ(report.owners.at(0).waterCells, 11);
    EXPECT_EQ(report.owners.at(7).waterCells, 1);
    ASSERT_EQ(report.sitesOnWater.size(), 1u);
    EXPECT_EQ(report.sitesOnWater[0].x, 4);
    EXPECT_EQ(report.sitesOnWater[0].y, 0);
    EXPECT_EQ(report.sitesOnWater[0].cell, 4u);
    EXPECT_EQ(report.sitesOnWater[0].height, 0);
    EXPECT_EQ(report.sitesOnWater[0].owner, 1);
    EXPECT_EQ(report.owners.at(2).cells, 0);
    EXPECT_EQ(report.owners.at(7).cells, 1);
    // Height 5 has a count of 0, so every height in the range gets an entry even when no cell uses
    // it; 9 is added only because a cell holds it.
    ASSERT_EQ(report.heights.size(), 10u);  // -3 .. 5 and 9
    EXPECT_EQ(report.heights.at(-3), 1);
    EXPECT_EQ(report.heights.at(0), 12);
    EXPECT_EQ(report.heights.at(1), 2);
    EXPECT_EQ(report.heights.at(5), 0);
    EXPECT_EQ(report.heights.at(9), 1);
    EXPECT_EQ(report.steepSlopes, 14);

    const std::string text = FormatReport(report, "x.map");
    // Owner 7 is beyond playerCount and is marked with an asterisk in the text.
    EXPECT_NE(text.find("7*"), std::string::npos) << text;
    EXPECT_NE(text.find("Neighbouring pairs more than one level apart: 14\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPlayers with no cells: 2\n"), std::string::npos) << text;
    // The text between the "Owner" and "Height" headings is the owner table. Player 2 holds
    // nothing, so it must appear only on the line of players with no cells.
    const std::string owners = text.substr(text.find("Owner"), text.find("Height") - text.find("Owner"));
    EXPECT_EQ(owners.find("\n2 "), std::string::npos) << "player 2 has a row of its own:\n" << text;
    EXPECT_NE(text.find("Landing sites on water: 1\n  4,0 (cell 4, height 0, owner 1)\n"), std::string::npos) << text;
}

// Players 1..32 that own no cell are listed on one line. Consecutive players collapse into a-b,
// and a lone player stands alone: owners 2, 3 and 31 leave 1, 4-30 and 32.
TEST(MapReport, PlayersWithoutCellsShareOneLineAsRuns) {
    struct Case { std::vector<int> owners; const char* line; };
    const Case cases[] = {
        {{1, 5, 32}, "Players with no cells: 2-4, 6-31\n"},
        {{2, 3, 31}, "Players with no cells: 1, 4-30, 32\n"},
        {{0}, "Players with no cells: 1-32\n"},
    };
    for (const Case& c : cases) {
        SizedMap map = FlatMap(8, 8);
        map.map.playerCount = 32;
        // The owners go into the first cells of the map; owner 0 is no player, so case {0} leaves
        // all 32 players listed.
        for (size_t i = 0; i < c.owners.size(); ++i) map.map.cells[i].owner = int16_t(c.owners[i]);
        const std::string text = FormatReport(MakeReport(map), "x.map");
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
    // Every player holding a cell: no such line.
    SizedMap full = FlatMap(8, 8);
    full.map.playerCount = 32;
    for (int k = 0; k < 32; ++k) full.map.cells[size_t(k)].owner = int16_t(k + 1);
    EXPECT_EQ(FormatReport(MakeReport(full), "x.map").find("no cells"), std::string::npos);
}

}  // namespace
