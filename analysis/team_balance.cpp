// SPDX-License-Identifier: MIT
#include "analysis/team_balance.h"

#include <algorithm>

#include "analysis/append_formatted.h"

namespace {

// Returns the smallest value divided by the largest, or nothing when there are fewer than two
// values or the largest is zero or below. For example, {30, 40, 60} gives 30 / 60 = 0.5.
std::optional<double> PoorestOverRichest(const std::vector<long>& values) {
    if (values.size() < 2) return std::nullopt;
    const long richest = *std::max_element(values.begin(), values.end());
    if (richest <= 0) return std::nullopt;
    return double(*std::min_element(values.begin(), values.end())) / double(richest);
}

// The text report passes "none" as `missing` and the JSON passes "null", so an absent ratio reads
// correctly in each.
std::string RatioText(const std::optional<double>& ratio, const char* format, const char* missing) {
    return ratio ? Formatted(format, *ratio) : std::string(missing);
}

}  // namespace

// Each site in fairness order scans every other site, keeping the largest step distance to a
// teammate and the smallest to an opponent. A site with no teammate or no opponent can never
// trigger the report. The cost grows with the square of the site count.
std::string TeamLayoutShortfall(GridSize grid, const Fairness& fairness, int teamSize) {
    if (teamSize < 2) return "";
    for (const SiteFairness& site : fairness.sites) {
        const int team = TeamOf(site.owner, teamSize);
        const SiteFairness* farthestMate = nullptr;
        const SiteFairness* nearestOpponent = nullptr;
        long mate = -1, opponent = -1;
        for (const SiteFairness& other : fairness.sites) {
            if (&other == &site) continue;
            const long steps = StepDistance(grid, site.cell, other.cell);
            if (TeamOf(other.owner, teamSize) == team) {
                // `mate` starts at -1, so the first teammate is always taken; the comma operator
                // records the distance and the site together.
                if (steps > mate) mate = steps, farthestMate = &other;
            } else if (opponent < 0 || steps < opponent) {
                opponent = steps, nearestOpponent = &other;
            }
        }
        // A tie counts as a shortfall. For example, an opponent 5 steps away and a teammate 5
        // steps away are reported.
        if (farthestMate && nearestOpponent && opponent <= mate)
            return Formatted("player %d's opponent %d (%ld steps) is as near as its teammate %d (%ld steps) or nearer",
                             site.owner, nearestOpponent->owner, opponent, farthestMate->owner, mate);
    }
    return "";
}

// Every site is compared with every site, itself included, and the first offending pair in site
// order is reported. Landmass 0 is exempt only from the shared-landmass test.
std::string TeamLandmassShortfall(const Fairness& fairness, int teamSize) {
    std::vector<std::pair<int, int>> teamOnLandmass;  // (team, landmass) of each site
    for (const SiteFairness& site : fairness.sites) teamOnLandmass.push_back({TeamOf(site.owner, teamSize), site.landmass});
    for (const auto& [team, landmass] : teamOnLandmass) {
        for (const auto& [other, otherLandmass] : teamOnLandmass) {
            // With teams of one, this test cannot fire; only two sites on the same nonzero
            // landmass are reported.
            if (team == other && landmass != otherLandmass)
                return Formatted("team %d's players lie on landmasses %d and %d", team + 1, landmass, otherLandmass);
            if (team != other && landmass == otherLandmass && landmass != 0)
                return Formatted("teams %d and %d share landmass %d", team + 1, other + 1, landmass);
        }
    }
    return "";
}

// For example, 6 players in teams of 2 give 3 teams, and owner 5 falls in team index 2. Owner 0
// and owners past the last team are counted as teamless. `reach.flatLand[r][s]` is read at the
// site's index in `fairness.sites`, so both must list the sites in the same order.
TeamBalance MeasureTeams(const Fairness& fairness, const Reach& reach, int playerCount, int teamSize) {
    TeamBalance out;
    out.teamSize = teamSize;
    out.radii = reach.radii;
    const int teamCount = teamSize > 0 ? playerCount / teamSize : 0;
    out.teams.assign(size_t(std::max(0, teamCount)), TeamFairness{});
    for (TeamFairness& team : out.teams) team.flatLand.assign(reach.radii.size(), 0);
    for (size_t s = 0; s < fairness.sites.size(); ++s) {
        const SiteFairness& site = fairness.sites[s];
        const int team = TeamOf(site.owner, teamSize);
        if (team < 0 || team >= teamCount) {
            ++out.teamless;
            continue;
        }
        TeamFairness& t = out.teams[size_t(team)];
        t.owners.push_back(site.owner);
        t.territory += site.territory;
        // The loop stops at the shorter of `radii` and `flatLand`, so a short `flatLand` leaves
        // the remaining sums at 0.
        for (size_t r = 0; r < reach.radii.size() && r < reach.flatLand.size(); ++r) t.flatLand[r] += reach.flatLand[r][s];
    }
    std::vector<long> values;
    for (TeamFairness& t : out.teams) {
        // Sites need not come in owner order, so the owners are sorted for the report.
        std::sort(t.owners.begin(), t.owners.end());
        values.push_back(t.territory);
    }
    out.territoryRatio = PoorestOverRichest(values);
    // There is one ratio per radius, compared across teams at that radius alone.
    for (size_t r = 0; r < out.radii.size(); ++r) {
        values.clear();
        for (const TeamFairness& t : out.teams) values.push_back(t.flatLand[r]);
        out.flatRatio.push_back(PoorestOverRichest(values));
    }
    return out;
}

// The text report has a header with the radii, one row per team, an optional teamless count, and
// then the ratios.
std::string FormatTeamsText(const TeamBalance& teams) {
    std::string out;
    AppendFormatted(out, "\nTeams of %d: %zu\n", teams.teamSize, teams.teams.size());
    AppendFormatted(out, "%-6s %-16s %10s  Flat land at", "Team", "Players", "Territory");
    for (int r : teams.radii) AppendFormatted(out, " %5d", r);
    out += "\n";
    for (size_t t = 0; t < teams.teams.size(); ++t) {
        const TeamFairness& team = teams.teams[t];
        std::string players;
        for (int owner : team.owners) players += (players.empty() ? "" : ",") + std::to_string(owner);
        if (players.empty()) players = "-";
        // The 12-character blank field sits under the 12-character label "Flat land at", so the
        // flat-land counts line up below their radii.
        AppendFormatted(out, "%-6zu %-16s %10ld  %12s", t + 1, players.c_str(), team.territory, "");
        for (long flat : team.flatLand) AppendFormatted(out, " %5ld", flat);
        out += "\n";
    }
    if (teams.teamless > 0) AppendFormatted(out, "Sites in no team: %d\n", teams.teamless);
    AppendFormatted(out, "Team territory ratio (poorest / richest): %s\n",
                    RatioText(teams.territoryRatio, "%.4f", "none").c_str());
    out += "Team flat-land ratio (poorest / richest) by radius:";
    for (size_t r = 0; r < teams.radii.size(); ++r) {
        // Each entry except the first is preceded by a comma.
        AppendFormatted(out, "%s %d: %s", r == 0 ? "" : ",", teams.radii[r],
                        RatioText(teams.flatRatio[r], "%.4f", "none").c_str());
    }
    out += "\n";
    return out;
}

// Teams are numbered from 1, as in the text report, and a missing ratio is written as JSON null.
// The result ends without a trailing comma.
std::string FormatTeamsJson(const TeamBalance& teams) {
    std::string out;
    AppendFormatted(out, "  \"teams\": {\"teamSize\": %d, \"radii\": [", teams.teamSize);
    for (size_t r = 0; r < teams.radii.size(); ++r) AppendFormatted(out, "%s%d", r == 0 ? "" : ", ", teams.radii[r]);
    out += "], \"teams\": [";
    for (size_t t = 0; t < teams.teams.size(); ++t) {
        const TeamFairness& team = teams.teams[t];
        AppendFormatted(out, "%s{\"team\": %zu, \"players\": [", t == 0 ? "" : ", ", t + 1);
        for (size_t k = 0; k < team.owners.size(); ++k) AppendFormatted(out, "%s%d", k == 0 ? "" : ", ", team.owners[k]);
        AppendFormatted(out, "], \"territory\": %ld, \"flatLand\": [", team.territory);
        for (size_t r = 0; r < team.flatLand.size(); ++r) AppendFormatted(out, "%s%ld", r == 0 ? "" : ", ", team.flatLand[r]);
        out += "]}";
    }
    AppendFormatted(out, "], \"teamless\": %d, \"territoryRatio\": %s, \"flatRatio\": [", teams.teamless,
                    RatioText(teams.territoryRatio, "%.6f", "null").c_str());
    for (size_t r = 0; r < teams.flatRatio.size(); ++r) {
        AppendFormatted(out, "%s%s", r == 0 ? "" : ", ", RatioText(teams.flatRatio[r], "%.6f", "null").c_str());
    }
    out += "]}";
    return out;
}
