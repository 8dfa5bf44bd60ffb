// SPDX-License-Identifier: MIT
#include "analysis/map_report.h"

#include <algorithm>
#include <cstdio>

#include "analysis/append_formatted.h"
#include "analysis/fairness.h"
#include "analysis/steep_slopes.h"

namespace {

constexpr int barWidth = 40;  // characters of the longest histogram bar

// Percent of a whole, 0 for an empty whole.
double Percent(long part, long whole) { return whole == 0 ? 0.0 : 100.0 * double(part) / double(whole); }

// An owner id no player of the map has.
bool IsStranger(const MapReport& report, int owner) { return owner < 0 || owner > report.players; }

}  // namespace

// One pass over the cells, in index order, fills the per-owner shares, the height counts and the
// landing-site lists. The steep-slope count is then taken from ForEachSteepSlope.
MapReport MakeReport(const SizedMap& map) {
    const GridSize grid = map.grid;
    const std::vector<Cell>& cells = map.map.cells;
    MapReport report;
    report.width = grid.width;
    report.height = grid.height;
    report.players = map.map.playerCount;
    report.cells = long(cells.size());
    // operator[] inserts a zeroed entry, so every player 0 .. players appears even with no cells.
    // FormatReport needs this to list the idle players.
    for (int player = 0; player <= report.players; ++player) report.owners[player];
    // Inserts a zero count for every level in range, so the histogram shows the unused levels as
    // rows too.
    for (int level = lowestHeight; level <= highestHeight; ++level) report.heights[level];
    for (size_t index = 0; index < cells.size(); ++index) {
        const Cell& cell = cells[index];
        const bool land = IsLand(cell);
        // An owner outside 0 .. players gets its own entry here on first use. FormatReport marks
        // it with '*'.
        OwnerShare& share = report.owners[cell.owner];
        ++share.cells;
        ++(land ? share.landCells : share.waterCells);
        ++report.heights[cell.height];
        if (cell.landingSite) {
            ++share.landingSites;
            ++report.landingSites;
            if (!land) {
                const GridPoint p = CellPoint(grid, index);
                // Sites are collected in cell order because the loop walks the indices upward.
                report.sitesOnWater.push_back(SiteOnWater{p.x, p.y, index, cell.height, cell.owner});
            }
        }
    }
    // The callback does nothing because only the returned count is kept.
    report.steepSlopes = ForEachSteepSlope(map, [](const SteepSlope&) {});
    return report;
}

std::string FormatReport(const MapReport& report, const char* fileName) {
    std::string out;
    AppendFormatted(out, "File: %s\n", fileName);
    AppendFormatted(out, "Size: %d x %d (%ld cells)\n", report.width, report.height, report.cells);
    AppendFormatted(out, "Players: %d\n", report.players);
    AppendFormatted(out, "Landing sites: %ld\n", report.landingSites);
    out += '\n';
    AppendFormatted(out, "%-8s %8s %8s %8s %8s %14s\n", "Owner", "Cells", "Share", "Land", "Water", "Landing sites");
    // Players holding nothing take one line together, as runs: "2, 5-31".
    std::string idle;
    // runEnd below runStart means no run is open, so endRun does nothing. This happens at the
    // start, when runEnd is -1.
    int runStart = 0, runEnd = -1;
    const auto endRun = [&]() {
        if (runEnd < runStart) return;
        if (!idle.empty()) idle += ", ";
        idle += std::to_string(runStart);
        if (runEnd > runStart) idle += "-" + std::to_string(runEnd);
    };
    // std::map walks owners in ascending order, so idle players arrive sorted and a run grows
    // while each is one past the last. For example, idle players 2, 5, 6 and 7 give "2, 5-7".
    for (const auto& [owner, share] : report.owners) {
        // Owner 0 and strangers always get a row of their own, even with zero cells.
        if (owner > 0 && !IsStranger(report, owner) && share.cells == 0) {
            if (owner != runEnd + 1) {
                endRun();
                runStart = owner;
            }
            runEnd = owner;
            continue;
        }
        char name[32];
        if (owner == 0)
            std::snprintf(name, sizeof name, "none");
        else
            std::snprintf(name, sizeof name, "%d%s", owner, IsStranger(report, owner) ? "*" : "");
        AppendFormatted(out, "%-8s %8ld %7.1f%% %8ld %8ld %14ld\n", name, share.cells, Percent(share.cells, report.cells),
                   share.landCells, share.waterCells, share.landingSites);
    }
    // Closes the run still open when the loop ends.
    endRun();
    if (!idle.empty()) AppendFormatted(out, "Players with no cells: %s\n", idle.c_str());
    const bool strangers = std::any_of(report.owners.begin(), report.owners.end(),
                                       [&](const auto& entry) { return IsStranger(report, entry.first); });
    if (strangers) AppendFormatted(out, "%s\n", "(* an owner that is not one of the map's players)");
    out += '\n';
    if (report.sitesOnWater.empty()) {
        AppendFormatted(out, "%s\n", "Landing sites on water: none");
    } else {
        AppendFormatted(out, "Landing sites on water: %zu\n", report.sitesOnWater.size());
        for (const SiteOnWater& site : report.sitesOnWater) {
            AppendFormatted(out, "  %d,%d (cell %zu, height %d, owner %d)\n", site.x, site.y, site.cell, site.height,
                       site.owner);
        }
    }
    out += '\n';
    AppendFormatted(out, "%-8s %8s %8s\n", "Height", "Cells", "Share");
    long most = 0;
    for (const auto& level : report.heights) most = std::max(most, level.second);
    for (const auto& [height, cells] : report.heights) {
        // Rounds up so that any non-zero count draws at least one '#'. For example, with most =
        // 1000, a count of 1 gives (40 + 999) / 1000 = 1 and a count of 1000 gives 40.
        const int bar = most == 0 ? 0 : int((cells * barWidth + most - 1) / most);
        // The two-space gap is written only when a bar follows, so rows without a bar end at the
        // percent sign.
        AppendFormatted(out, "%-8d %8ld %7.1f%%%s%s\n", height, cells, Percent(cells, report.cells), bar > 0 ? "  " : "",
                   std::string(size_t(bar), '#').c_str());
    }
    out += '\n';
    AppendFormatted(out, "Neighbouring pairs more than one level apart: %ld\n", report.steepSlopes);
    return out;
}
