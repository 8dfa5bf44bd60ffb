// SPDX-License-Identifier: MIT
#include "analysis/arranged_map.h"

#include <algorithm>
#include <iterator>

#include "analysis/append_formatted.h"
#include "analysis/map_noise.h"
#include "analysis/team_balance.h"
#include "analysis/terrain_heights.h"

namespace {

const char* const symmetryNames[] = {"none", "mirror", "rotate"};

// Continents for this many sites or more are made only with this many
// cells of map a site (land and water): measured, continents for 16 sites
// or more were made with 256 cells a site and more (16 on 128 x 64 and
// 96 x 96, 20 on 128 x 128, 24 and 32 on 256 x 128), never with fewer (16
// on 40 x 40 to 64 x 64, 20 on 48 x 48 and 128 x 64, 24 on 48 x 48 and
// 64 x 64, 32 on 64 x 64 and 128 x 64, at 10 to 80 % water). No land share
// bounds it: 14 sites on 40 x 40 were made with 37 land cells each, 32 on
// 64 x 64 never with 38.
constexpr int crowdedFromSites = 16;
constexpr long crowdedCellsPerSite = 256;
// Cells worked over all tries, a site counting as an eighth of the map: the
// slowest refusals found (20 to 24 sites on 48 x 48 as pangaea) take 1.4 to
// 1.6 s of CPU; 8 sites on 64 x 64 keep their 292 tries.
constexpr long attemptWork = 1200000;
constexpr int fewestBudgetedAttempts = 9;  // what the generator gives the largest maps

// The narrowest slice or half: neighbouring sites at least twice the first
// radius of the profile apart (a step is two columns).
constexpr int narrowestPiece = 4 * profileRadii[0];
// Tries at the piece: about as many cells worked as the generator's own
// tries, so that a refusal costs no more than one of its refusals.
constexpr long pieceTryCells = 600000;
constexpr long fewestPieceTries = 6, mostPieceTries = 60;
// Tries at continents for teams: teams of 2 get a landmass each at the first
// try (10 of 10 seeds), teams of 3 at 7 of 10, teams of 4 at 2 of 9.
constexpr int teamContinentTries = 8;

long LandCells(const GenerateRequest& r) {
    const long count = long(r.width) * (r.height / 2);
    return count - (long(r.waterPercent) * count + 50) / 100;
}

// "96 and 128": the widths nearest `width` that are multiples of `step` of
// `least` or more and a valid size with `height` rows.
std::string NearestWidths(int width, int height, int step, int least) {
    int below = 0, above = 0;
    for (int w = step; w <= 65534 && IsValidMapSize(w, height); w += step) {
        if (w < least) continue;
        if (w < width) below = w;
        if (w > width && above == 0) above = w;
    }
    if (below > 0 && above > 0) return Formatted("%d and %d", below, above);
    if (below > 0 || above > 0) return std::to_string(below > 0 ? below : above);
    return "";
}

bool SizeShortfall(const GenerateRequest& r, std::string& why) {
    const bool rotate = r.symmetry == Symmetry::rotate;
    // Rotate: a slice per player; mirror: two halves, column width / 2 on the
    // rows of column 0 (so the half's width is even too).
    const int pieces = rotate ? r.players : 2;
    const int step = 2 * pieces;
    const int least = narrowestPiece * pieces;
    if (r.width % step == 0 && r.width >= least) return false;
    const std::string nearest = NearestWidths(r.width, r.height, step, least);
    const std::string serving = nearest.empty() ? Formatted("no width does with %d rows", r.height)
                                : nearest.find(' ') != std::string::npos ? "widths " + nearest + " do"
                                                                         : "width " + nearest + " does";
    why = Formatted("%s needs a width that is a multiple of %d and %d or more (%s of %d columns or more, an even "
                    "number): %d does not serve %d players; %s",
                    SymmetryName(r.symmetry), step, least, rotate ? "a slice per player" : "two halves",
                    narrowestPiece, r.width, r.players, serving.c_str());
    return true;
}

// A map made of copies of `piece`: column x of the map shows column
// source(x) of the piece.
template <typename Source>
void CopyColumns(const SizedMap& piece, GridSize grid, Source source, SizedMap& out) {
    out.grid = grid;
    out.map.cells.assign(size_t(grid.width) * (grid.height / 2), Cell());
    for (size_t cell = 0; cell < out.map.cells.size(); ++cell) {
        const GridPoint p = CellPoint(grid, cell);
        out.map.cells[cell].height = piece.map.cells[CellIndexAt(piece.grid, source(p.x), p.y)].height;
    }
}

void MarkSite(SizedMap& map, size_t cell, int owner) {
    map.map.cells[cell].landingSite = true;
    map.map.cells[cell].owner = int16_t(owner);
}

// The piece's sites, player 1's first.
std::vector<size_t> SitesByOwner(const SizedMap& piece) {
    std::vector<std::pair<int, size_t>> owned;
    for (size_t cell = 0; cell < piece.map.cells.size(); ++cell) {
        if (piece.map.cells[cell].landingSite) owned.push_back({piece.map.cells[cell].owner, cell});
    }
    std::sort(owned.begin(), owned.end());
    std::vector<size_t> sites;
    for (const auto& entry : owned) sites.push_back(entry.second);
    return sites;
}

void Tile(const SizedMap& slice, GridSize grid, int players, SizedMap& out) {
    const int width = slice.grid.width;
    CopyColumns(slice, grid, [&](int x) { return x % width; }, out);
    const GridPoint site = CellPoint(slice.grid, SitesByOwner(slice).at(0));
    for (int k = 0; k < players; ++k) MarkSite(out, CellIndexAt(grid, site.x + k * width, site.y), k + 1);
}

// The half turned round its wrap so that its sites lie furthest from the
// mirror's axes (its columns 0 and width), then mirrored. Land of a site's
// landmass on an axis or beside it meets its own mirror image: halves kept
// apart (islands, a continent per team) want none there, the others some
// (their halves join over it).
void Mirror(const SizedMap& half, GridSize grid, int perHalf, bool keepApart, SizedMap& out) {
    const int width = half.grid.width;
    const std::vector<size_t> sites = SitesByOwner(half);
    std::vector<int32_t> landmassOf;
    LabelLandmasses(half.grid, half.map.cells, landmassOf);
    std::vector<uint8_t> siteLandmass(half.map.cells.size() + 1, 0);
    for (size_t site : sites) siteLandmass[size_t(landmassOf[site])] = landmassOf[site] > 0;
    std::vector<long> siteLandIn(size_t(width), 0);
    for (size_t cell = 0; cell < half.map.cells.size(); ++cell) {
        if (siteLandmass[size_t(landmassOf[cell])]) ++siteLandIn[size_t(CellPoint(half.grid, cell).x)];
    }
    int bestShift = 0;
    long bestScore = -1;
    for (int shift = 0; shift < width; shift += 2) {
        int clearance = width;
        for (size_t site : sites) {
            const int x = (CellPoint(half.grid, site).x + shift) % width;
            clearance = std::min(clearance, std::min(x, width - x));
        }
        long onAxes = 0;
        for (int x : {width - 1, 0, 1}) onAxes += siteLandIn[size_t(WrapColumn(x - shift, width))];
        const bool wanted = keepApart ? onAxes == 0 : onAxes > 0;
        const long score = (wanted ? 2L * width : 0) + clearance;
        if (score > bestScore) bestScore = score, bestShift = shift;
    }
    const int fullWidth = grid.width;
    CopyColumns(half, grid, [&](int x) {
        const int mirrored = x < width ? x : x == width ? 0 : fullWidth - x;
        return WrapColumn(mirrored - bestShift, width);
    }, out);
    for (size_t s = 0; s < sites.size(); ++s) {
        const GridPoint p = CellPoint(half.grid, sites[s]);
        const size_t cell = CellIndexAt(grid, (p.x + bestShift) % width, p.y);
        MarkSite(out, cell, int(s) + 1);
        if (MirrorCell(grid, cell) != cell) MarkSite(out, MirrorCell(grid, cell), perHalf + int(s) + 1);
    }
}

// "reaches 0.71, 0.75 is needed" when `reached` is short of `needed` percent.
bool IsShort(const std::optional<double>& reached, int needed, const std::string& what, std::string& why) {
    if (long((reached ? *reached : 0.0) * 10000 + 1e-9) >= long(needed) * 100) return false;
    why = Formatted("the %s reaches %.2f, %.2f is needed", what.c_str(),
                    double(long((reached ? *reached : 0.0) * 100)) / 100, needed / 100.0);
    return true;
}

// What the whole map falls short of: the generator's bars, the layout's
// landmasses and the teams; empty when nothing.
std::string ArrangedShortfall(const GenerateRequest& r, const SizedMap& map) {
    const Fairness f = MeasureFairness(map, defaultFairnessRadius);
    if (int(f.sites.size()) != r.players) return Formatted("%zu landing sites, not %d", f.sites.size(), r.players);
    for (const SiteFairness& site : f.sites) {
        if (!IsFlatLand(map.map.cells[site.cell])) return Formatted("landing site %d is not on flat land", site.owner);
    }
    std::string why;
    for (size_t k = 0; k < f.radii.size(); ++k) {
        if (IsShort(f.flatRatio[k], FlatBarPercent(f.radii[k]), "flat-land ratio at radius " + std::to_string(f.radii[k]), why))
            return why;
    }
    if (IsShort(f.territoryJain, leastTerritoryPercent, "territory fairness", why)) return why;
    if (IsShort(f.opponentRatio, leastOpponentPercent, "opponent ratio", why)) return why;
    std::vector<int> sitesOn(size_t(f.landmasses) + 1, 0);
    for (const SiteFairness& site : f.sites) ++sitesOn[size_t(site.landmass)];
    const long holding = std::count_if(sitesOn.begin() + 1, sitesOn.end(), [](int n) { return n > 0; });
    for (const SiteFairness& site : f.sites) {
        const int sharing = sitesOn[size_t(site.landmass)];
        if (site.landmass == 0) return Formatted("landing site %d is on water", site.owner);
        if (r.layout == LandLayout::islands && sharing > 1)
            return Formatted("landing site %d shares its island with another", site.owner);
        if (r.layout == LandLayout::continents && sharing < 2)
            return Formatted("landing site %d has a continent of its own", site.owner);
    }
    if (r.layout == LandLayout::continents && f.sites.size() >= 4 && holding < 2)
        return "all landing sites share one continent";
    if (r.layout == LandLayout::pangaea && holding > 1) return Formatted("the landing sites lie on %ld landmasses", holding);
    const std::string teams = TeamLayoutShortfall(map.grid, f, r.teamSize);
    if (!teams.empty() || r.layout != LandLayout::continents || r.teamSize < 2) return teams;
    return TeamLandmassShortfall(f, r.teamSize);
}

// Continents for teams without symmetry: the generator's map, from the
// request's seed first, checked for a landmass per team.
bool GenerateTeamContinents(const GenerateRequest& request, SizedMap& out, std::string& why) {
    GenerateRequest part = request;
    part.asPiece = true;
    std::string last;
    for (int t = 0; t < teamContinentTries; ++t) {
        if (t > 0) part.seed = uint32_t(Hash(request.seed, 0x7465616du + uint64_t(t)));
        SizedMap made;
        if (!GenerateMap(part, made, why)) return false;
        last = TeamLandmassShortfall(MeasureFairness(made, defaultFairnessRadius), request.teamSize);
        if (last.empty()) {
            out = std::move(made);
            return true;
        }
    }
    why = Formatted("cannot give each team of %d a continent of its own on %dx%d with %d%% water: in the last of %d "
                    "tries %s",
                    request.teamSize, request.width, request.height, request.waterPercent, teamContinentTries,
                    last.c_str());
    return false;
}

}  // namespace

bool ParseSymmetry(const std::string& name, Symmetry& symmetry) {
    for (size_t k = 0; k < std::size(symmetryNames); ++k) {
        if (name == symmetryNames[k]) {
            symmetry = Symmetry(k);
            return true;
        }
    }
    return false;
}

const char* SymmetryName(Symmetry symmetry) { return symmetryNames[size_t(symmetry)]; }

size_t MirrorCell(GridSize grid, size_t cell) {
    const GridPoint p = CellPoint(grid, cell);
    return CellIndexAt(grid, WrapColumn(grid.width - p.x, grid.width), p.y);
}

size_t ShiftedCell(GridSize grid, size_t cell, int columns) {
    const GridPoint p = CellPoint(grid, cell);
    return CellIndexAt(grid, WrapColumn(p.x + columns, grid.width), p.y);
}

bool HasRoomFor(const GenerateRequest& r, std::string& why) {
    const int players = r.players;
    if (r.teamSize < 1 || (players > 0 && players % r.teamSize != 0)) {
        why = Formatted("%d player%s cannot make teams of %d: the team size must divide the players", players,
                        players == 1 ? "" : "s", r.teamSize);
        return false;
    }
    // After the generator's own refusal of too little land for the sites.
    const long count = long(r.width) * (r.height / 2);
    const long land = LandCells(r);
    if (r.layout == LandLayout::continents && players >= crowdedFromSites && land >= leastLandPerSite * players &&
        count < crowdedCellsPerSite * players) {
        why = Formatted("%dx%d with %d%% water has %ld cells, %ld of them land; continents for %d landing sites or "
                        "more need %ld cells a site, so %d need %ld (%ld of land)",
                        r.width, r.height, r.waterPercent, count, land, crowdedFromSites, crowdedCellsPerSite, players,
                        crowdedCellsPerSite * players, crowdedCellsPerSite * players * land / count);
        return false;
    }
    if (r.symmetry == Symmetry::rotate) {
        if (players < 2) {
            why = "rotate gives each player a slice of the map: it needs two players or more";
            return false;
        }
        if (r.teamSize > 1) {
            why = "rotate gives every slice the same neighbours on both sides, so no teammate is nearer than an "
                  "opponent: teams are made with mirror (two teams) or without symmetry";
            return false;
        }
        if (r.layout == LandLayout::continents && players >= 4) {
            why = "rotate repeats one slice, so all sites share one landmass or none does: continents for 4 players "
                  "or more cannot be made that way (pangaea or islands can)";
            return false;
        }
    }
    if (r.symmetry == Symmetry::mirror && (players < 2 || players / r.teamSize != 2)) {
        why = players >= 4 && players % 2 == 0
                  ? Formatted("mirror makes two halves: %d players need teams of %d (--teams %d)", players, players / 2,
                              players / 2)
                  : Formatted("mirror makes two halves: for two players or two teams, not %d player%s", players,
                              players == 1 ? "" : "s");
        return false;
    }
    if (r.symmetry != Symmetry::none && SizeShortfall(r, why)) return false;
    return true;
}

int MostAttempts(const GenerateRequest& request) {
    const long count = long(request.width) * (request.height / 2);
    const long work = std::max(1L, count * (8 + request.players) / 8);
    return int(std::max<long>(fewestBudgetedAttempts, attemptWork / work));
}

bool IsArranged(const GenerateRequest& request) {
    if (request.asPiece) return false;
    return request.symmetry != Symmetry::none ||
           (request.teamSize > 1 && request.layout == LandLayout::continents && request.players > request.teamSize);
}

bool GenerateArrangedMap(const GenerateRequest& request, SizedMap& out, std::string& why) {
    if (request.symmetry == Symmetry::none) return GenerateTeamContinents(request, out, why);
    const GridSize grid{uint16_t(request.width), uint16_t(request.height)};
    const bool rotate = request.symmetry == Symmetry::rotate;
    GenerateRequest part = request;
    part.asPiece = true;
    part.symmetry = Symmetry::none;
    part.teamSize = 1;  // a half holds one team
    part.players = rotate ? 1 : request.players / 2;
    part.width = rotate ? request.width / request.players : request.width / 2;
    // A slice's land must reach its neighbours' for one landmass; islands must
    // not. A team's continent is its half's one landmass, kept off the axes.
    const bool teamContinents = request.layout == LandLayout::continents && request.teamSize > 1;
    if ((rotate && request.layout != LandLayout::islands) || teamContinents) part.layout = LandLayout::pangaea;
    const long count = long(grid.width) * (grid.height / 2);
    const long tries = std::clamp(pieceTryCells / count, fewestPieceTries, mostPieceTries);
    std::string last;
    for (long t = 0; t < tries; ++t) {
        part.seed = uint32_t(Hash(request.seed, 0x70696563u + uint64_t(t)));
        SizedMap piece;
        if (!GenerateMap(part, piece, last)) {
            why = Formatted("%s of %dx%d: %s", rotate ? "a player's slice" : "a half", part.width, part.height,
                            last.c_str());
            return false;
        }
        SizedMap whole;
        if (rotate) Tile(piece, grid, request.players, whole);
        else Mirror(piece, grid, part.players, request.layout == LandLayout::islands || teamContinents, whole);
        whole.map.playerCount = uint8_t(request.players);
        whole.map.landingSiteCount = uint8_t(request.players);
        last = ArrangedShortfall(request, whole);
        if (last.empty()) {
            out = std::move(whole);
            return true;
        }
    }
    why = Formatted("cannot make %d landing sites on %dx%d with %d%% water as %s with %s symmetry: in the last of %ld "
                    "tries %s",
                    request.players, request.width, request.height, request.waterPercent, LayoutName(request.layout),
                    SymmetryName(request.symmetry), tries, last.c_str());
    return false;
}
