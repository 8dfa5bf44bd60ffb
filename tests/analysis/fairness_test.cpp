// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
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
std::vector<size_t> ReferenceNeighbours(const SizedMap& map, size_t cell) {
    const int w = map.grid.width, h = map.grid.height;
    static const int dx[8] = {0, 1, 2, 1, 0, -1, -2, -1};
    static const int dy[8] = {-2, -1, 0, 1, 2, 1, 0, -1};
    std::vector<size_t> around;
    const int x = int(cell % size_t(w)), y = 2 * int(cell / size_t(w)) + (x & 1);
    for (int d = 0; d < 8; ++d) {
        const int ny = y + dy[d];
        if (ny < 0 || ny >= h) continue;
        const int nx = ((x + dx[d]) % w + w) % w;
        around.push_back(size_t(nx) + size_t(w) * size_t(ny / 2));
    }
    return around;
}

std::vector<int> ReferenceSteps(const SizedMap& map, size_t from, bool landOnly) {
    std::vector<int> steps(map.map.cells.size(), -1);
    std::deque<size_t> queue{from};
    steps[from] = 0;
    while (!queue.empty()) {
        const size_t cell = queue.front();
        queue.pop_front();
        for (size_t next : ReferenceNeighbours(map, cell)) {
            if (steps[next] >= 0 || (landOnly && map.map.cells[next].height < 1)) continue;
            steps[next] = steps[cell] + 1;
            queue.push_back(next);
        }
    }
    return steps;
}

// The pieces erosion leaves, by the definition: a land cell survives when it
// is off the top and bottom edges and all its neighbours are land. Numbered
// from 1; 0 for a cell that does not survive.
std::vector<int> ReferencePieces(const SizedMap& map) {
    const size_t n = map.map.cells.size();
    std::vector<bool> survives(n);
    for (size_t c = 0; c < n; ++c) {
        const int y = CellPoint(map.grid, c).y;
        survives[c] = map.map.cells[c].height >= 1 && y >= 2 && y + 2 < map.grid.height;
        for (size_t next : ReferenceNeighbours(map, c)) survives[c] = survives[c] && map.map.cells[next].height >= 1;
    }
    std::vector<int> piece(n, 0);
    int count = 0;
    for (size_t first = 0; first < n; ++first) {
        if (!survives[first] || piece[first] != 0) continue;
        piece[first] = ++count;
        std::deque<size_t> queue{first};
        while (!queue.empty()) {
            const size_t cell = queue.front();
            queue.pop_front();
            for (size_t next : ReferenceNeighbours(map, cell)) {
                if (!survives[next] || piece[next] != 0) continue;
                piece[next] = count;
                queue.push_back(next);
            }
        }
    }
    return piece;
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
            const std::string where = std::to_string(shape[0]) + "x" + std::to_string(shape[1]) + " round " +
                                      std::to_string(round);
            const Reach reach = MeasureReach(map, f);
            ASSERT_EQ(reach.flatLand.size(), reach.radii.size()) << where;
            for (size_t s = 0; s < siteCells.size(); ++s) {
                for (size_t r = 0; r < reach.radii.size(); ++r) {
                    long flat = 0;
                    for (size_t c = 0; c < map.map.cells.size(); ++c) {
                        const int h = map.map.cells[c].height;
                        if ((h == 1 || h == 2) && overLand[s][c] >= 0 && overLand[s][c] <= reach.radii[r]) ++flat;
                    }
                    EXPECT_EQ(reach.flatLand[r][s], flat) << where << " site " << s << " radius " << reach.radii[r];
                }
                long territoryFlat = 0;
                for (size_t c = 0; c < map.map.cells.size(); ++c) {
                    const int h = map.map.cells[c].height;
                    territoryFlat += f.territoryOf[c] == int32_t(s) && (h == 1 || h == 2);
                }
                EXPECT_EQ(f.sites[s].territoryFlat, territoryFlat) << where << " site " << s;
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

// Discs of land joined by lines, so that erosion leaves pieces, with a site
// at each disc's centre and on a few other cells, eroded ones among them: the connections
// join exactly the pieces the sites stand in, each from a piece already joined.
TEST(Fairness, ThinConnectionsAgreeWithTheDefinitionOnRandomMaps) {
    std::mt19937 random(33);
    const int shapes[][2] = {{16, 12}, {30, 20}, {40, 24}, {64, 16}};
    size_t parted = 0;
    for (const auto& shape : shapes) {
        for (int round = 0; round < 20; ++round) {
            // Discs of land that overlap, touch or stand apart, and stray cells,
            SizedMap map = MakeMap(shape[0], shape[1], 8, [&](int, int) { return random() % 30 == 0 ? Land() : Water(); });
            // joined one to the next by a line of land one cell wide or three.
            const size_t discs = 2 + random() % 5;
            std::vector<size_t> centres;
            for (size_t d = 0; d < discs; ++d) {
                const size_t centre = random() % map.map.cells.size();
                const long radius = 1 + long(random() % 4);
                for (size_t c = 0; c < map.map.cells.size(); ++c) {
                    if (StepDistance(map.grid, c, centre) <= radius) map.map.cells[c] = Land();
                }
                const bool wide = random() % 2 == 0;
                for (size_t c = d > 0 ? centres.back() : centre; c != centre;) {
                    size_t next = c;
                    for (size_t n : ReferenceNeighbours(map, c)) {
                        if (wide) map.map.cells[n] = Land();
                        if (StepDistance(map.grid, n, centre) < StepDistance(map.grid, next, centre)) next = n;
                    }
                    c = next;
                    map.map.cells[c] = Land();
                }
                centres.push_back(centre);
            }
            for (size_t c : centres) map.map.cells[c].landingSite = true;
            const std::vector<int> piece = ReferencePieces(map);
            for (size_t c = 0; c < map.map.cells.size(); ++c) {
                if (map.map.cells[c].height >= 1 && random() % 100 < (piece[c] != 0 ? 2u : 1u)) {
                    map.map.cells[c].landingSite = true;
                }
            }
            const Fairness f = Measure(map);
            const Reach reach = MeasureReach(map, f);
            const std::string where = std::to_string(shape[0]) + "x" + std::to_string(shape[1]) + " round " +
                                      std::to_string(round);
            // A site on an eroded cell goes with the piece nearest it over
            // land: -1 when pieces tie, or none is left on its landmass.
            std::vector<int> siteIn(f.sites.size());
            for (size_t s = 0; s < f.sites.size(); ++s) {
                siteIn[s] = piece[f.sites[s].cell];
                if (siteIn[s] != 0) continue;
                const std::vector<int> steps = ReferenceSteps(map, f.sites[s].cell, true);
                int best = -1;
                siteIn[s] = -1;
                for (size_t c = 0; c < steps.size(); ++c) {
                    if (piece[c] == 0 || steps[c] < 0) continue;
                    if (best < 0 || steps[c] < best) {
                        best = steps[c];
                        siteIn[s] = piece[c];
                    } else if (steps[c] == best && piece[c] != siteIn[s]) {
                        siteIn[s] = -1;
                    }
                }
            }
            for (int landmass = 1; landmass <= f.landmasses; ++landmass) {
                std::vector<int> pieces;
                bool known = true;  // every site's piece
                for (size_t s = 0; s < f.sites.size(); ++s) {
                    if (f.sites[s].landmass != landmass) continue;
                    known = known && siteIn[s] > 0;
                    if (std::find(pieces.begin(), pieces.end(), siteIn[s]) == pieces.end()) pieces.push_back(siteIn[s]);
                }
                std::vector<int> joined = {pieces.empty() ? 0 : pieces[0]};
                size_t connections = 0;
                for (const ThinConnection& thin : reach.thin) {
                    if (thin.landmass != landmass) continue;
                    ++connections;
                    EXPECT_FALSE(thin.cells.empty()) << where;
                    for (size_t c : thin.cells) {
                        EXPECT_TRUE(map.map.cells[c].height >= 1 && piece[c] == 0) << where << " cell " << c;
                    }
                    if (!known) continue;
                    const int a = siteIn[thin.siteA], b = siteIn[thin.siteB];
                    EXPECT_NE(std::find(joined.begin(), joined.end(), a), joined.end()) << where;
                    EXPECT_EQ(std::find(joined.begin(), joined.end(), b), joined.end()) << where;
                    joined.push_back(b);
                }
                if (known && !pieces.empty()) {
                    EXPECT_EQ(connections, pieces.size() - 1) << where << " landmass " << landmass;
                    parted += pieces.size() > 1;
                }
            }
        }
    }
    // The maps must part some landmasses for the comparison to mean anything.
    EXPECT_GT(parted, 20u);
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

// Two blobs on a 32 x 16 map, columns 2 .. 10 and 22 .. 30 of rows 3 .. 13
// (or from `top` when the blobs run up to the top edge), joined by land
// at columns 11 .. 21 whose rows satisfy `bridge`, with a site in each blob.
SizedMap TwoBlobs(const std::function<bool(int x, int y)>& bridge, int top = 3) {
    SizedMap map = MakeMap(32, 16, 2, [&](int x, int y) {
        const bool blob = (x >= 2 && x <= 10) || (x >= 22 && x <= 30);
        return (blob && y >= top && y <= 13) || (x >= 11 && x <= 21 && bridge(x, y)) ? Land() : Water();
    });
    CellAt(map, 6, 8) = Site(1, 1);
    CellAt(map, 26, 8) = Site(1, 2);
    return map;
}

TEST(Fairness, ThinConnections) {
    struct Case {
        const char* name;
        SizedMap map;
        std::vector<std::pair<int, int>> cells;  // the eroded cells reported, from site 1's side; none when wide enough
        bool thin;
    };
    const std::vector<std::pair<int, int>> alongRow8 = {{10, 8}, {12, 8}, {14, 8}, {16, 8}, {18, 8}, {20, 8}, {22, 8}};
    const Case cases[] = {
        // Cells of one row touch only at their corners: every one has water
        // beside it, as have the blobs' cells at either end.
        {"one cell", TwoBlobs([](int, int y) { return y == 8; }), alongRow8, true},
        {"two cells", TwoBlobs([](int, int y) { return y >= 7 && y <= 9; }), {}, true},
        // Three steps across (rows 6, 8 and 10): row 8 keeps land all round.
        {"three cells", TwoBlobs([](int, int y) { return y >= 6 && y <= 10; }), {}, false},
        // The same three steps against the top edge: the edge erodes the row on it.
        {"three cells on the cut edge", TwoBlobs([](int, int y) { return y <= 4; }, 0), {}, false},
        {"two cells on the cut edge", TwoBlobs([](int, int y) { return y <= 2; }, 0), {}, true},
    };
    for (const Case& c : cases) {
        const Fairness f = Measure(c.map);
        const Reach reach = MeasureReach(c.map, f);
        ASSERT_EQ(f.sites.size(), 2u) << c.name;
        ASSERT_EQ(f.landmasses, 1) << c.name;
        ASSERT_EQ(reach.thin.size(), c.thin ? 1u : 0u) << c.name;
        if (!c.thin) continue;
        EXPECT_EQ(reach.thin[0].siteA, 0u) << c.name;
        EXPECT_EQ(reach.thin[0].siteB, 1u) << c.name;
        if (c.cells.empty()) continue;
        std::vector<std::pair<int, int>> found;
        for (size_t cell : reach.thin[0].cells) found.emplace_back(CellPoint(c.map.grid, cell).x, CellPoint(c.map.grid, cell).y);
        EXPECT_EQ(found, c.cells) << c.name;
    }

    // Across the seam: a one-cell bridge from column 30 round to column 2
    // joins the blobs the other way too; only both bridges thin leave them apart.
    SizedMap seam = TwoBlobs([](int, int y) { return y >= 6 && y <= 10; });
    for (int x = 0; x < 32; ++x) {
        if (x < 2 || x > 30) CellAt(seam, x, x % 2 == 0 ? 8 : 7) = (x % 2 == 0 ? Land() : Water());
    }
    EXPECT_TRUE(MeasureReach(seam, Measure(seam)).thin.empty());
    for (int x = 11; x <= 21; ++x) {
        for (int y = x % 2; y < 16; y += 2) CellAt(seam, x, y) = y == 8 ? Land() : Water();
    }
    const Reach both = MeasureReach(seam, Measure(seam));
    ASSERT_EQ(both.thin.size(), 1u);
    // The way round the seam crosses 0 and 2 columns' rims: fewer eroded cells than the 7 in the middle.
    std::vector<int> columns;
    for (size_t cell : both.thin[0].cells) columns.push_back(CellPoint(seam.grid, cell).x);
    EXPECT_EQ(columns, (std::vector<int>{2, 0, 30}));

    // Three blobs in a row, each with a site, joined by one-cell bridges:
    // two connections join them all, each from a piece already joined.
    // Row 8 runs round the seam too, but that way crosses more eroded cells.
    SizedMap three = MakeMap(56, 16, 3, [](int x, int y) {
        const bool blob = (x >= 2 && x <= 10) || (x >= 18 && x <= 26) || (x >= 34 && x <= 42);
        return (blob && y >= 3 && y <= 13) || y == 8 ? Land() : Water();
    });
    for (int k = 0; k < 3; ++k) CellAt(three, 6 + 16 * k, 8) = Site(1, int16_t(k + 1));
    const Reach chain = MeasureReach(three, Measure(three));
    ASSERT_EQ(chain.thin.size(), 2u);
    EXPECT_EQ(std::make_pair(chain.thin[0].siteA, chain.thin[0].siteB), std::make_pair(size_t(0), size_t(1)));
    EXPECT_EQ(std::make_pair(chain.thin[1].siteA, chain.thin[1].siteB), std::make_pair(size_t(1), size_t(2)));
    EXPECT_EQ(chain.thin[1].cells.size(), 5u);
}

TEST(Fairness, TheReachAndItsProfile) {
    // Sites 2 .. 4 steps apart on a small map: the reach is never below 12.
    SizedMap map = MakeMap(32, 2, 4, [](int, int) { return Land(); });
    const int columns[] = {0, 4, 10, 20};
    for (int k = 0; k < 4; ++k) CellAt(map, columns[k], 0) = Site(1, int16_t(k + 1));
    EXPECT_EQ(MeasureReach(map, Measure(map)).reach, 12);
    // Two sites 66 steps apart either way round a 264-wide map: half the median, 33.
    SizedMap wide = MakeMap(264, 2, 2, [](int, int) { return Land(); });
    CellAt(wide, 0, 0) = Site(1, 1);
    CellAt(wide, 132, 0) = Site(1, 2);
    EXPECT_EQ(MeasureReach(wide, Measure(wide)).reach, 33);
    // Sites 27, 27 and 34 steps apart round the map: every nearest opponent
    // is 27 steps away, and half of it, 13.5, is rounded down.
    SizedMap odd = MakeMap(176, 2, 3, [](int, int) { return Land(); });
    CellAt(odd, 0, 0) = Site(1, 1);
    CellAt(odd, 54, 0) = Site(1, 2);
    CellAt(odd, 108, 0) = Site(1, 3);
    const Fairness oddF = Measure(odd);
    ASSERT_EQ(oddF.sites[0].nearestOpponent, 27);
    ASSERT_EQ(oddF.sites[2].nearestOpponent, 27);
    EXPECT_EQ(MeasureReach(odd, oddF).reach, 13);
    const Reach one = MeasureReach(odd, oddF);
    ASSERT_EQ(one.radii.front(), 3);
    ASSERT_EQ(one.radii.back(), 13);
    ASSERT_EQ(one.flatLand.size(), one.radii.size());
    ASSERT_EQ(one.ratio.size(), one.radii.size());
}

}  // namespace
