// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "analysis/fairness.h"
#include "tests/map_fixture.h"

namespace {

Cell Land() { return Cell(1, 0, false); }
Cell Water() { return Cell(0, 0, false); }
Cell Site(int16_t height, int16_t owner) { return Cell(height, owner, true); }

Fairness Measure(const SizedMap& map, int radius = defaultFairnessRadius) {
    return MeasureFairness(map, radius);
}

// Step distances from one cell by the definition alone: eight directions,
// the columns wrapping, the rows not; through land only when asked.
std::vector<int> ReferenceSteps(const SizedMap& map, size_t from, bool landOnly) {
    const int w = map.grid.width, h = map.grid.height;
    static const int dx[8] = {0, 1, 2, 1, 0, -1, -2, -1};
    static const int dy[8] = {-2, -1, 0, 1, 2, 1, 0, -1};
    std::vector<int> steps(map.map.cells.size(), -1);
    std::deque<size_t> queue{from};
    steps[from] = 0;
    while (!queue.empty()) {
        const size_t cell = queue.front();
        queue.pop_front();
        const int x = int(cell % size_t(w)), y = 2 * int(cell / size_t(w)) + (x & 1);
        for (int d = 0; d < 8; ++d) {
            const int ny = y + dy[d];
            if (ny < 0 || ny >= h) continue;
            const int nx = ((x + dx[d]) % w + w) % w;
            const size_t next = size_t(nx) + size_t(w) * size_t(ny / 2);
            if (steps[next] >= 0 || (landOnly && map.map.cells[next].height < 1)) continue;
            steps[next] = steps[cell] + 1;
            queue.push_back(next);
        }
    }
    return steps;
}

TEST(Fairness, HandMadeMaps) {
    // Land everywhere but where stated; each site is owned by its number in the case.
    struct Case {
        const char* name;
        int width, height;
        std::vector<std::pair<int, int>> water;  // positions
        std::vector<std::pair<int, int>> sites;
        int radius;
        std::vector<long> localLand, territory, nearestOpponent;
    };
    const Case cases[] = {
        // Two sites on row 0 across the seam of a 16 x 2 map (one row pair):
        // column 14 is one step from 0 round the wrap. Each reaches 4 cells
        // in one step, two of them across the seam; columns 7 and 15 are tied.
        {"seam", 16, 2, {}, {{0, 0}, {14, 0}}, 1, {5, 5}, {7, 7}, {1, 1}},
        // One column pair, 16 rows: each step reaches 2 rows further. The
        // top site has no row above to reach round to; the bottom one has
        // row 15 below it. Row 7 is tied.
        {"rows do not wrap", 2, 16, {}, {{0, 0}, {0, 14}}, 2, {5, 6}, {7, 8}, {7, 7}},
        // Three sites 2 steps apart round a 12 x 2 map: the cell midway
        // between each pair is tied and belongs to nobody.
        {"ties", 12, 2, {}, {{0, 0}, {4, 0}, {8, 0}}, 0, {1, 1, 1}, {3, 3, 3}, {2, 2, 2}},
        // Water at columns 3, 4, 9 and 10 cuts 16 x 2 into two pieces; the
        // sites share the piece round the seam (columns 11 .. 2), and the
        // island 5 .. 8 is no one's.
        {"an island no site reaches", 16, 2, {{3, 1}, {4, 0}, {9, 1}, {10, 0}}, {{0, 0}, {14, 0}}, 6, {8, 8},
         {3, 4}, {1, 1}},
        // The second site sits on water: it reaches the four land cells
        // round it and owns no cell of its own, and the other site's paths
        // over land go round it.
        {"a site on water", 16, 2, {{4, 0}}, {{0, 0}, {4, 0}}, 1, {5, 4}, {7, 6}, {2, 2}},
    };
    for (const Case& c : cases) {
        SizedMap map = MakeMap(c.width, c.height, int(c.sites.size()), [](int, int) { return Land(); });
        for (auto [x, y] : c.water) CellAt(map, x, y) = Water();
        for (size_t s = 0; s < c.sites.size(); ++s) {
            Cell& cell = CellAt(map, c.sites[s].first, c.sites[s].second);
            cell = Site(cell.height, int16_t(s + 1));
        }
        const Fairness f = Measure(map, c.radius);
        ASSERT_EQ(f.sites.size(), c.sites.size()) << c.name;
        for (size_t s = 0; s < f.sites.size(); ++s) {
            // Sites come in cell order; find each case's site by position.
            const auto at = std::find_if(c.sites.begin(), c.sites.end(),
                                         [&](auto p) { return p.first == f.sites[s].x && p.second == f.sites[s].y; });
            ASSERT_NE(at, c.sites.end()) << c.name;
            const size_t k = size_t(at - c.sites.begin());
            EXPECT_EQ(f.sites[s].owner, int(k + 1)) << c.name;
            EXPECT_EQ(f.sites[s].localLand, c.localLand[k]) << c.name << " site " << k;
            EXPECT_EQ(f.sites[s].territory, c.territory[k]) << c.name << " site " << k;
            EXPECT_EQ(f.sites[s].nearestOpponent, c.nearestOpponent[k]) << c.name << " site " << k;
        }
    }
}

TEST(Fairness, TheSeamCaseCellByCell) {
    // 16 x 2: site A at column 0, site B at 14. Going right from A and left
    // from B, cells 2 .. 12 (every other row) lie between: the wrap makes
    // A's side 1, 2, ... and B's 15, 13, ...
    SizedMap map = MakeMap(16, 2, 2, [](int, int) { return Land(); });
    CellAt(map, 0, 0) = Site(1, 1);
    CellAt(map, 14, 0) = Site(1, 2);
    const Fairness f = Measure(map);
    // Distances to A (column 0) and B (column 14) by columns: a cell is A's
    // when it is nearer A round the wrap.
    for (int x = 0; x < 16; ++x) {
        const int y = x & 1;
        const int toA = (std::min(x, 16 - x) + y) / 2;
        const int toB = (std::min(std::abs(x - 14), 16 - std::abs(x - 14)) + y) / 2;
        const int32_t expected = toA < toB ? 0 : toB < toA ? 1 : -1;
        EXPECT_EQ(f.territoryOf[size_t(x)], expected) << "column " << x;
    }
}

TEST(Fairness, AggregatesAndTheirEdges) {
    // Four sites in a row of a 32 x 2 map at columns 0, 4, 10, 20: nearest
    // opponents 2, 2, 3, 5 (20 to 0 round the wrap is 6). Median (2 + 3) / 2.
    SizedMap map = MakeMap(32, 2, 4, [](int, int) { return Land(); });
    const int columns[] = {0, 4, 10, 20};
    for (int k = 0; k < 4; ++k) CellAt(map, columns[k], 0) = Site(1, int16_t(k + 1));
    // Water round column 20 leaves that site only its own cell.
    CellAt(map, 19, 1) = Water();
    CellAt(map, 21, 1) = Water();
    CellAt(map, 18, 0) = Water();
    CellAt(map, 22, 0) = Water();
    const Fairness f = Measure(map, 2);
    ASSERT_EQ(f.sites.size(), 4u);
    std::vector<long> opponents, land, territory;
    for (const SiteFairness& s : f.sites) {
        opponents.push_back(s.nearestOpponent);
        land.push_back(s.localLand);
        territory.push_back(s.territory);
    }
    EXPECT_EQ(opponents, (std::vector<long>{2, 2, 3, 5}));
    EXPECT_EQ(land[3], 1);
    ASSERT_TRUE(f.opponentRatio && f.localLandRatio && f.territoryJain);
    EXPECT_DOUBLE_EQ(*f.opponentRatio, 2.0 / 2.5);
    EXPECT_DOUBLE_EQ(*f.localLandRatio, 1.0 / double(*std::max_element(land.begin(), land.end())));
    double sum = 0, squares = 0;
    for (long t : territory) sum += double(t), squares += double(t) * double(t);
    EXPECT_DOUBLE_EQ(*f.territoryJain, sum * sum / (4 * squares));

    // Odd count: the middle value. Without the site at 20: 2, 2, 3 -> 2 / 2.
    CellAt(map, 20, 0).landingSite = false;
    EXPECT_DOUBLE_EQ(*Measure(map, 2).opponentRatio, 1.0);

    // All sites on water: no local land and no territory to compare.
    SizedMap sea = MakeMap(8, 4, 2, [](int, int) { return Water(); });
    CellAt(sea, 0, 0) = Site(0, 1);
    CellAt(sea, 4, 2) = Site(-2, 2);
    const Fairness wet = Measure(sea);
    EXPECT_FALSE(wet.localLandRatio);
    EXPECT_FALSE(wet.territoryJain);
    ASSERT_TRUE(wet.opponentRatio);
    EXPECT_DOUBLE_EQ(*wet.opponentRatio, 1.0);

    // One site: its own numbers, nothing to compare.
    CellAt(sea, 4, 2).landingSite = false;
    const Fairness alone = Measure(sea);
    ASSERT_EQ(alone.sites.size(), 1u);
    EXPECT_EQ(alone.sites[0].nearestOpponent, -1);
    EXPECT_FALSE(alone.localLandRatio || alone.territoryJain || alone.opponentRatio);
    EXPECT_TRUE(Measure(FlatMap(8, 4)).sites.empty());
}

// Random maps of many shapes, the narrowest included (where two directions
// reach the same cell), against the definitions worked out site by site.
TEST(Fairness, AgreesWithTheDefinitionsOnRandomMaps) {
    std::mt19937 random(14);
    const int shapes[][2] = {{2, 2}, {2, 12}, {4, 6}, {6, 4}, {10, 10}, {16, 6}, {30, 20}};
    for (const auto& shape : shapes) {
        for (int round = 0; round < 12; ++round) {
            const int landPercent = int(random() % 101);
            const int sitePercent = 1 + int(random() % 30);
            SizedMap map = MakeMap(shape[0], shape[1], 8, [&](int, int) {
                const bool land = int(random() % 100) < landPercent;
                return Cell(int16_t(land ? 1 + random() % 5 : -int(random() % 4)), int16_t(random() % 9),
                            int(random() % 100) < sitePercent);
            });
            const int radius = int(random() % 5);
            const Fairness f = MeasureFairness(map, radius, ProfileWith(radius));
            std::vector<size_t> siteCells;
            for (size_t c = 0; c < map.map.cells.size(); ++c) {
                if (map.map.cells[c].landingSite) siteCells.push_back(c);
            }
            ASSERT_EQ(f.sites.size(), siteCells.size());
            std::vector<std::vector<int>> overLand;
            for (size_t s = 0; s < siteCells.size(); ++s) overLand.push_back(ReferenceSteps(map, siteCells[s], true));
            for (size_t s = 0; s < siteCells.size(); ++s) {
                const std::string where = std::to_string(shape[0]) + "x" + std::to_string(shape[1]) + " round " +
                                          std::to_string(round) + " site " + std::to_string(s);
                EXPECT_EQ(f.sites[s].cell, siteCells[s]) << where;
                long local = 0;
                for (size_t c = 0; c < map.map.cells.size(); ++c) {
                    if (map.map.cells[c].height >= 1 && overLand[s][c] >= 0 && overLand[s][c] <= radius) ++local;
                }
                EXPECT_EQ(f.sites[s].localLand, local) << where;
                ASSERT_EQ(f.sites[s].flatLand.size(), f.radii.size()) << where;
                for (size_t r = 0; r < f.radii.size(); ++r) {
                    long flat = 0;
                    for (size_t c = 0; c < map.map.cells.size(); ++c) {
                        const int h = map.map.cells[c].height;
                        if ((h == 1 || h == 2) && overLand[s][c] >= 0 && overLand[s][c] <= f.radii[r]) ++flat;
                    }
                    EXPECT_EQ(f.sites[s].flatLand[r], flat) << where << " radius " << f.radii[r];
                }
                long byLand = -1;
                for (size_t o = 0; o < siteCells.size(); ++o) {
                    const long steps = overLand[s][siteCells[o]];
                    if (o != s && steps >= 0 && (byLand < 0 || steps < byLand)) byLand = steps;
                }
                EXPECT_EQ(f.sites[s].nearestOpponentByLand, siteCells.size() < 2 ? -1 : byLand) << where;
                // Two sites share a landmass exactly when land connects them.
                for (size_t o = 0; o < siteCells.size(); ++o) {
                    if (map.map.cells[siteCells[s]].height < 1 || map.map.cells[siteCells[o]].height < 1) continue;
                    EXPECT_EQ(f.sites[s].landmass == f.sites[o].landmass, overLand[s][siteCells[o]] >= 0) << where;
                }
                EXPECT_EQ(f.sites[s].landmass == 0, map.map.cells[siteCells[s]].height < 1) << where;
                const std::vector<int> anyWay = ReferenceSteps(map, siteCells[s], false);
                long nearest = -1;
                for (size_t o = 0; o < siteCells.size(); ++o) {
                    if (o == s) continue;
                    const long steps = anyWay[siteCells[o]];
                    EXPECT_EQ(StepDistance(map.grid, siteCells[s], siteCells[o]), steps) << where;
                    if (nearest < 0 || steps < nearest) nearest = steps;
                }
                EXPECT_EQ(f.sites[s].nearestOpponent, nearest) << where;
            }
            for (size_t c = 0; c < map.map.cells.size(); ++c) {
                int32_t owner = -1;
                if (map.map.cells[c].height >= 1) {
                    int best = -1;
                    for (size_t s = 0; s < siteCells.size(); ++s) {
                        const int d = overLand[s][c];
                        if (d < 0) continue;
                        if (best < 0 || d < best) {
                            best = d;
                            owner = int32_t(s);
                        } else if (d == best) {
                            owner = -1;
                        }
                    }
                }
                EXPECT_EQ(f.territoryOf[c], owner) << "cell " << c;
            }
        }
    }
}

// Flat land, opponents by land and landmasses on a map small enough to count by hand.
TEST(Fairness, TheProfileOnAHandMadeMap) {
    // 16 x 2, one row pair: column x neighbours x +- 1 and x +- 2 round the
    // seam. Land at 0 .. 6 with a hill (3) at 2, water at 7 .. 9, land again
    // at 10 .. 15. Sites at 0, 5 and 12: 0 reaches 12 over land in 2 steps
    // (0 -> 14 -> 12); 5 cannot cross the water and goes round by 0.
    SizedMap map = MakeMap(16, 2, 3, [](int x, int) {
        if (x >= 7 && x <= 9) return Water();
        return Cell(int16_t(x == 2 ? 3 : 1), 0, false);
    });
    CellAt(map, 0, 0) = Site(1, 1);
    CellAt(map, 12, 0) = Site(2, 2);
    CellAt(map, 5, 1) = Site(1, 3);
    const Fairness f = MeasureFairness(map, 1, {1, 2, 20});
    ASSERT_EQ(f.sites.size(), 3u);
    EXPECT_EQ(f.landmasses, 1);
    // In cell order: column 0, then 5 (row 1, the same index pair), then 12.
    const SiteFairness& a = f.sites[0];
    const SiteFairness& c = f.sites[1];
    const SiteFairness& b = f.sites[2];
    ASSERT_EQ(a.x, 0);
    ASSERT_EQ(c.x, 5);
    ASSERT_EQ(b.x, 12);
    // Site a: itself and 1, 14, 15 in one step (2 is a hill), 3, 4, 12, 13
    // in two, and the 12 flat cells of the whole land.
    EXPECT_EQ(a.flatLand, (std::vector<long>{4, 8, 12}));
    EXPECT_EQ(a.nearestOpponent, 2);  // to b round the seam
    EXPECT_EQ(a.nearestOpponentByLand, 2);
    EXPECT_EQ(c.nearestOpponent, 3);  // to a, 5 -> 3 -> 1 -> 0
    EXPECT_EQ(c.nearestOpponentByLand, 3);
    EXPECT_EQ(b.nearestOpponentByLand, 2);
    EXPECT_TRUE(a.landmass == 1 && b.landmass == 1 && c.landmass == 1);
    ASSERT_EQ(f.flatRatio.size(), 3u);
    for (size_t r = 0; r < 3; ++r) {
        const long least = std::min({a.flatLand[r], b.flatLand[r], c.flatLand[r]});
        const long most = std::max({a.flatLand[r], b.flatLand[r], c.flatLand[r]});
        ASSERT_TRUE(f.flatRatio[r].has_value());
        EXPECT_DOUBLE_EQ(*f.flatRatio[r], double(least) / double(most)) << f.radii[r];
    }
    // Water at column 13 as well cuts the land round the seam: 10 .. 12 is a landmass of its own.
    CellAt(map, 13, 1) = Water();
    CellAt(map, 14, 0) = Water();
    CellAt(map, 15, 1) = Water();
    const Fairness cut = MeasureFairness(map, 1, {1});
    EXPECT_EQ(cut.landmasses, 2);
    EXPECT_EQ(cut.sites[2].nearestOpponentByLand, -1);
    EXPECT_NE(cut.sites[2].landmass, cut.sites[0].landmass);
}

}  // namespace
