// SPDX-License-Identifier: MIT
#include "analysis/map_generator.h"

#include <algorithm>
#include <utility>

#include "analysis/append_formatted.h"
#include "analysis/arranged_map.h"
#include "analysis/map_noise.h"
#include "analysis/site_layout.h"
#include "analysis/terrain_heights.h"
#include "analysis/terrain_measures.h"

// How a map is made, each step in its own file:
// 1. Relief: fractal noise that wraps round the columns (map_noise).
// 2. Sites: spread at random, then moved apart until their nearest
//    opponents are even (site_layout).
// 3. Land: regions meeting in the relief's valleys, joined into the layout's
//    landmasses, every site given its start area and an equal share of land
//    grown over the highest relief (land_shape).
// 4. Heights: mountain ranges along the winding crests of a noise, sea
//    floors deepening away from the coast, smoothed by the editor's slope
//    smoothing; then the flat land round the sites evened out by patches of
//    woods grown and cleared (terrain_heights).
// 5. The map is measured; one that falls short is made again from another
//    seed (setting aside a mountain island or a deep sea when a level was
//    missing) a few times before the request is refused.

namespace {

// Tries: as many as fit in the time of about nine on the largest maps, so
// that the densest small requests (eight players on 64 x 64) have hundreds.
constexpr long attemptCells = 600000;
constexpr long fewestAttempts = 6, mostAttempts = 300;
constexpr int widestStartRadius = 6;
// Below this much land per site, no site's land is likely to hold a peak
// clear of its start area: a mountain island is raised from the start.
constexpr long mountainLandPerSite = 600;
// Each level covers at least 1 / levelShareDivisor of the cells on maps this
// large with this much water.
constexpr long levelShareDivisor = 400;
constexpr int levelsFromSize = 64;
constexpr int levelsFromWater = 20, levelsToWater = 60;
// On maps of levelsFromSize and more, at most this share of the coast on straight runs.
constexpr int mostStraightCoastPercent = 20;

const char* const layoutNames[] = {"islands", "continents", "pangaea"};

// The widest start area (all land, all flat, round: more cells than a ball
// of steps) that leaves two thirds of a site's land to grow, three quarters
// when it reaches past the first radius of the profile.
int StartRadius(long landPerSite) {
    int radius = widestStartRadius;
    while (radius > 1 && (radius > profileRadii[0] ? 4 : 3) * BallCells(radius) > landPerSite) --radius;
    return radius;
}

// The coarsest relief: about three hills across the map's shorter side, and
// no wider than two thirds of the room each site has, so that every site
// sees hills and valleys of its own.
int NoiseScale(GridSize grid, int players) {
    const int mapScale = std::min<int>(grid.width, grid.height / 2) / 3;
    long room = 0;
    const long cellsPerSite = long(grid.width) * (grid.height / 2) / std::max(1, players);
    while ((room + 1) * (room + 1) <= cellsPerSite) ++room;
    return std::max(4, std::min<int>(mapScale, int(room * 2 / 3)));
}

struct Flags {
    bool deepSea = false;
    bool mountainIsland = false;
};

// One try at the whole map from `seed`; false with the reason when the sites
// or the land find no room.
struct Attempt {
    SizedMap sized;
    Fairness fairness;  // the profile's radii; local land at the default radius
};

bool MakeAttempt(const GenerateRequest& request, GridSize grid, long landCells, uint64_t seed, Flags flags,
                 Attempt& out, std::string& why) {
    Random random{seed};
    const int scale = NoiseScale(grid, request.players);
    const std::vector<int32_t> relief = FractalNoise(grid, Hash(seed, 1), scale, 5);
    LandRequest land;
    land.grid = grid;
    land.layout = request.layout;
    land.landCells = landCells;
    land.startRadius = request.players > 0 ? StartRadius(landCells / request.players) : 0;
    land.roughnessScale = scale / 3;
    land.deepSea = flags.deepSea;
    land.mountainIsland = flags.mountainIsland;
    if (request.players > 0 && !PlaceSites(grid, request.players, leastOpponentPercent, relief, request.seed, random, land.sites,
                                        request.teamSize)) {
        why = Formatted("%dx%d has no room to spread %d landing sites evenly", request.width, request.height,
                         request.players);
        return false;
    }
    LandShape shape;
    if (!ShapeLand(land, relief, random, shape, why)) return false;
    Map& map = out.sized.map;
    out.sized.grid = grid;
    map.playerCount = uint8_t(request.players);
    map.landingSiteCount = uint8_t(request.players);
    map.cells.assign(relief.size(), Cell());
    const std::vector<int32_t> hilliness = ShapeHeights(grid, shape, Hash(seed, 2), scale, map.cells);
    EvenFlatLand(grid, shape, land.sites, hilliness, map.cells);
    for (size_t s = 0; s < land.sites.size(); ++s) {
        Cell& site = map.cells[land.sites[s]];
        site.landingSite = true;
        site.owner = int16_t(s + 1);
    }
    out.fairness = MeasureFairness(out.sized, defaultFairnessRadius);
    return true;
}

// "reaches 0.71, 0.75 is needed" when `reached` is short of `needed` percent.
bool IsShort(std::optional<double> reached, int needed, const char* what, std::string& why) {
    const double value = reached ? *reached : 0.0;
    // Compared in whole ten-thousandths, so that no rounding decides.
    if (long(value * 10000 + 1e-9) >= long(needed) * 100) return false;
    // Rounded down, so that what is printed is short of the bar too.
    why = Formatted("the %s reaches %.2f, %.2f is needed", what, double(long(value * 100)) / 100, needed / 100.0);
    return true;
}

std::string FairnessShortfall(const Fairness& f) {
    std::string why;
    for (size_t r = 0; r < f.radii.size(); ++r) {
        const std::string what = "flat-land ratio at radius " + std::to_string(f.radii[r]);
        if (IsShort(f.flatRatio[r], FlatBarPercent(f.radii[r]), what.c_str(), why)) return why;
    }
    if (IsShort(f.territoryJain, leastTerritoryPercent, "territory fairness", why)) return why;
    if (IsShort(f.opponentRatio, leastOpponentPercent, "opponent ratio", why)) return why;
    return "";
}

std::string LayoutShortfall(LandLayout layout, const Fairness& f) {
    std::vector<int> sitesOn(size_t(f.landmasses) + 1, 0);
    for (const SiteFairness& site : f.sites) ++sitesOn[size_t(site.landmass)];
    int holding = 0;
    for (size_t m = 1; m < sitesOn.size(); ++m) holding += sitesOn[m] > 0;
    for (const SiteFairness& site : f.sites) {
        if (site.landmass == 0) return Formatted("landing site %d is on water", site.owner);
        const int sharing = sitesOn[size_t(site.landmass)];
        if (layout == LandLayout::islands && sharing > 1)
            return Formatted("landing site %d shares its island with another", site.owner);
        if (layout == LandLayout::continents && sharing < 2)
            return Formatted("landing site %d has a continent of its own", site.owner);
    }
    if (layout == LandLayout::continents && f.sites.size() >= 4 && holding < 2)
        return "all landing sites share one continent";
    if (layout == LandLayout::pangaea && holding > 1)
        return Formatted("the landing sites lie on %d landmasses", holding);
    return "";
}

// The first level short of its share, as "level 5 covers 3 cells, 6 are needed".
std::string LevelShortfall(const Map& map, int& level) {
    long perLevel[highestHeight - lowestHeight + 1] = {};
    for (const Cell& cell : map.cells) ++perLevel[cell.height - lowestHeight];
    const long needed = (long(map.cells.size()) + levelShareDivisor - 1) / levelShareDivisor;
    for (level = lowestHeight; level <= highestHeight; ++level) {
        const long has = perLevel[level - lowestHeight];
        if (has < needed) return Formatted("level %d covers %ld cells, %ld are needed", level, has, needed);
    }
    return "";
}

bool AsksForAllLevels(const GenerateRequest& r) {
    return r.width >= levelsFromSize && r.height >= levelsFromSize && r.waterPercent >= levelsFromWater &&
           r.waterPercent <= levelsToWater;
}

// What is short, and which level when that is it (otherwise level is 0).
std::string FindShortfall(const GenerateRequest& request, const Attempt& attempt, int& level) {
    level = 0;
    const Fairness& f = attempt.fairness;
    const Map& map = attempt.sized.map;
    for (const SiteFairness& site : f.sites) {
        if (!IsFlatLand(map.cells[site.cell])) return Formatted("landing site %d is not on flat land", site.owner);
    }
    if (f.sites.size() >= 2) {
        std::string why = FairnessShortfall(f);
        if (why.empty()) why = LayoutShortfall(request.layout, f);
        if (!why.empty()) return why;
    }
    if (AsksForAllLevels(request)) {
        std::string why = LevelShortfall(map, level);
        if (!why.empty()) return why;
    }
    if (request.width >= levelsFromSize && request.height >= levelsFromSize) {
        const double straight = StraightCoastPercent(attempt.sized.grid, map.cells);
        if (straight > mostStraightCoastPercent)
            return Formatted("%.1f%% of the coast runs straight, %d%% at most", straight, mostStraightCoastPercent);
    }
    if (f.sites.size() >= 2 && request.layout != LandLayout::islands && request.width >= levelsFromSize &&
        request.height >= levelsFromSize) {
        std::vector<size_t> sites;
        for (const SiteFairness& site : f.sites) sites.push_back(site.cell);
        const double wetter = MidlineWetterPoints(attempt.sized.grid, map.cells, sites);
        if (wetter > mostMidlineWetterPoints)
            return Formatted("the cells midway between sites are %.1f points wetter than the map, %d at most", wetter,
                              mostMidlineWetterPoints);
    }
    return "";
}

}  // namespace

bool ParseLayout(const std::string& name, LandLayout& layout) {
    for (size_t k = 0; k < std::size(layoutNames); ++k) {
        if (name == layoutNames[k]) {
            layout = LandLayout(k);
            return true;
        }
    }
    return false;
}

const char* LayoutName(LandLayout layout) { return layoutNames[size_t(layout)]; }

std::string MadeLayoutText(const GenerateRequest& request) {
    if (request.players == 1 && request.layout == LandLayout::continents)
        return "pangaea (one landing site shares no continent)";
    return LayoutName(request.layout);
}

bool GenerateMap(const GenerateRequest& request, SizedMap& out, std::string& why) {
    // Requests an estimate already shows to be out of reach (arranged_map).
    if (!HasRoomFor(request, why)) return false;
    const GridSize grid{uint16_t(request.width), uint16_t(request.height)};
    const long count = long(grid.width) * (grid.height / 2);
    const long waterCells = (long(request.waterPercent) * count + 50) / 100;
    const long landCells = count - waterCells;
    const int players = request.players;
    if (players > 0 && landCells < leastLandPerSite * players) {
        why = Formatted("%dx%d with %d%% water has %ld land cell%s; %d landing site%s need%s %ld or more",
                         request.width, request.height, request.waterPercent, landCells, landCells == 1 ? "" : "s",
                         players, players == 1 ? "" : "s", players == 1 ? "s" : "", leastLandPerSite * players);
        return false;
    }
    // Islands part every site from the others, continents (with 4 sites or
    // more) two groups: without a water cell no try can.
    const int parted = request.layout == LandLayout::islands ? players
                       : request.layout == LandLayout::continents && players >= 4 ? 2 : 1;
    if (waterCells == 0 && parted >= 2) {
        why = Formatted("%dx%d with %d%% water has no water to part landmasses; %s for %d landing sites needs %d of "
                        "them (pangaea needs none)",
                        request.width, request.height, request.waterPercent, LayoutName(request.layout), players,
                        parted);
        return false;
    }
    // Maps made of mirrored halves or repeated slices, or checked for teams (arranged_map).
    if (IsArranged(request)) return GenerateArrangedMap(request, out, why);
    Flags flags;
    flags.mountainIsland = AsksForAllLevels(request) && players > 0 && landCells / players < mountainLandPerSite;
    std::string last;
    const int attempts = std::min(int(std::clamp(attemptCells / count, fewestAttempts, mostAttempts)),
                                  MostAttempts(request));  // a try costs more with more sites (arranged_map)
    for (int tryNumber = 0; tryNumber < attempts; ++tryNumber) {
        Attempt attempt;
        const uint64_t seed = Hash(request.seed, 0x6d6170u + uint64_t(tryNumber) * 0x10000u + uint64_t(request.layout));
        if (!MakeAttempt(request, grid, landCells, seed, flags, attempt, last)) continue;
        int level = 0;
        last = FindShortfall(request, attempt, level);
        if (last.empty()) {
            out = std::move(attempt.sized);
            return true;
        }
        if (level >= 3) flags.mountainIsland = true;
        if (level != 0 && level <= -2) flags.deepSea = true;
    }
    why = Formatted("cannot place %d landing site%s fairly on %dx%d with %d%% water as %s: in the last of %d tries %s",
                     players, players == 1 ? "" : "s", request.width, request.height, request.waterPercent,
                     LayoutName(request.layout), attempts, last.c_str());
    return false;
}
