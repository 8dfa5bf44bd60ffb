// SPDX-License-Identifier: MIT
// Fairness between teams: players 1..K are team 1, K+1..2K team 2, and so
// on; a team has what its players have, added up.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/fairness.h"

// The team of player `owner` (1 ..), counted from 0; -1 for no owner.
inline int TeamOf(int owner, int teamSize) { return owner > 0 ? (owner - 1) / teamSize : -1; }

// Teammates nearer each other than any opponent, by steps between their
// sites: the first site with an opponent as near as its farthest teammate,
// as one line, or empty when every team keeps together (and for teams of 1).
std::string TeamLayoutShortfall(GridSize grid, const Fairness& fairness, int teamSize);

// Each team on a landmass of its own (all its sites on one, no other
// team's there); the first team that is not, as one line, or empty.
std::string TeamLandmassShortfall(const Fairness& fairness, int teamSize);

struct TeamFairness {
    std::vector<int> owners;     // its players with a landing site, ascending
    long territory = 0;          // its sites' territories
    std::vector<long> flatLand;  // per radius of Reach::radii: its sites' flat land
};

struct TeamBalance {
    int teamSize = 1;
    std::vector<int> radii;  // Reach::radii
    std::vector<TeamFairness> teams;
    int teamless = 0;  // sites whose owner is 0 or past the last team
    // Poorest / richest team; empty with fewer than two teams or nothing to divide by.
    std::optional<double> territoryRatio;
    std::vector<std::optional<double>> flatRatio;  // per radius
};

// The teams of `playerCount` players in teams of `teamSize` (which divides it).
TeamBalance MeasureTeams(const Fairness& fairness, const Reach& reach, int playerCount, int teamSize);

// The lines `balance --teams` adds to its text report, and its JSON field
// `"teams"` (one line, indented by two, no comma after it).
std::string FormatTeamsText(const TeamBalance& teams);
std::string FormatTeamsJson(const TeamBalance& teams);
