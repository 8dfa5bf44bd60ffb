// SPDX-License-Identifier: MIT
#include "analysis/reach_report.h"

#include <cstdio>

#include "analysis/append_formatted.h"

namespace {

// Returns `missing` verbatim when there is no value, so each caller chooses its own wording for
// the empty case.
std::string Ratio(const std::optional<double>& value, const char* missing) {
    return value ? Formatted("%.4f", *value) : missing;
}

// An absent value becomes JSON null rather than a number.
std::string JsonNumber(const std::optional<double>& value) { return value ? Formatted("%.6f", *value) : "null"; }

std::string Position(GridSize grid, size_t cell) {
    const GridPoint p = CellPoint(grid, cell);
    return Formatted("%d,%d", p.x, p.y);
}

}  // namespace

// Writes one row per radius. flatLand[r][s] belongs to fairness.sites[s], so the indices of the
// poorest and richest entries name their sites' cells.
std::string FormatReachText(GridSize grid, const Fairness& fairness, const Reach& reach) {
    std::string out;
    AppendFormatted(out, "Territory flat-land ratio (min / max): %s\n",
                    Ratio(fairness.territoryFlatRatio, "none (no territory has flat land)").c_str());
    AppendFormatted(out, "\nReach: %d steps (the larger of 12 and half the median nearest opponent)\n", reach.reach);
    out += "Flat-land ratio (min / max) at each radius up to the reach:\n";
    AppendFormatted(out, "%6s %7s  %-20s %s\n", "Radius", "Ratio", "Poorest (flat land)", "Richest (flat land)");
    for (size_t r = 0; r < reach.radii.size(); ++r) {
        const std::vector<long>& flat = reach.flatLand[r];
        // Both start at entry 0. The strict comparisons keep the earliest site on ties.
        size_t poorest = 0, richest = 0;
        for (size_t s = 0; s < flat.size(); ++s) {
            if (flat[s] < flat[poorest]) poorest = s;
            if (flat[s] > flat[richest]) richest = s;
        }
        // Prints "-" for an empty row so that flat[0] is never read.
        const std::string least = flat.empty() ? "-" : Position(grid, fairness.sites[poorest].cell) + ": " +
                                                           std::to_string(flat[poorest]);
        const std::string most = flat.empty() ? "-" : Position(grid, fairness.sites[richest].cell) + ": " +
                                                          std::to_string(flat[richest]);
        AppendFormatted(out, "%6d %7s  %-20s %s\n", reach.radii[r], Ratio(reach.ratio[r], "none").c_str(),
                        least.c_str(), most.c_str());
    }
    // With no thin connections, the text ends here with "none".
    if (reach.thin.empty()) {
        out += "\nThin connections: none\n";
        return out;
    }
    AppendFormatted(out, "\nThin connections: %zu (widen the land round the cells listed, from the first site's side)\n",
                    reach.thin.size());
    for (const ThinConnection& thin : reach.thin) {
        AppendFormatted(out, "Landmass %d, %s to %s, %zu cells:", thin.landmass,
                        Position(grid, fairness.sites[thin.siteA].cell).c_str(),
                        Position(grid, fairness.sites[thin.siteB].cell).c_str(), thin.cells.size());
        for (size_t cell : thin.cells) AppendFormatted(out, " %s", Position(grid, cell).c_str());
        out += "\n";
    }
    return out;
}

// Each array entry is preceded by a comma except the first, so no comma ever trails.
std::string FormatReachJson(GridSize grid, const Fairness& fairness, const Reach& reach) {
    std::string out;
    AppendFormatted(out, "  \"reach\": %d,\n  \"profile\": [", reach.reach);
    for (size_t r = 0; r < reach.radii.size(); ++r) {
        AppendFormatted(out, "%s\n    {\"radius\": %d, \"ratio\": %s, \"flatLand\": [", r == 0 ? "" : ",",
                        reach.radii[r], JsonNumber(reach.ratio[r]).c_str());
        for (size_t s = 0; s < reach.flatLand[r].size(); ++s) {
            AppendFormatted(out, "%s%ld", s == 0 ? "" : ", ", reach.flatLand[r][s]);
        }
        out += "]}";
    }
    // An empty array closes on its own line as "[],". Otherwise the closing bracket goes on a new
    // line indented by two.
    out += reach.radii.empty() ? "],\n" : "\n  ],\n";
    AppendFormatted(out, "  \"territoryFlatRatio\": %s,\n  \"thinConnections\": [",
                    JsonNumber(fairness.territoryFlatRatio).c_str());
    for (size_t k = 0; k < reach.thin.size(); ++k) {
        const ThinConnection& thin = reach.thin[k];
        AppendFormatted(out, "%s\n    {\"landmass\": %d, \"sites\": [%zu, %zu], \"cells\": [", k == 0 ? "" : ",",
                        thin.landmass, thin.siteA, thin.siteB);
        for (size_t c = 0; c < thin.cells.size(); ++c) {
            const GridPoint p = CellPoint(grid, thin.cells[c]);
            AppendFormatted(out, "%s[%d, %d]", c == 0 ? "" : ", ", p.x, p.y);
        }
        out += "]}";
    }
    // This is the last field, so it closes without a comma.
    out += reach.thin.empty() ? "]\n" : "\n  ]\n";
    return out;
}
