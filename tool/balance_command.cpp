// SPDX-License-Identifier: MIT
// mapeditor-tool balance: how fair a map's landing sites are to each other.
#include <algorithm>
#include <cstdio>

#include "analysis/append_formatted.h"
#include "analysis/fairness.h"
#include "analysis/reach_report.h"
#include "analysis/team_balance.h"
#include "pictures/overview_marks.h"
#include "pictures/overview_picture.h"
#include "pictures/reach_plot.h"
#include "tool/asset_dir.h"
#include "tool/commands.h"
#include "tool/compression_option.h"

namespace {

// The upper bound for --radius and for every --radii entry; the usage messages state the same
// 65535.
constexpr long largestRadius = 65535;
// Each radius is a column of the table and a measure over every site's
// land: a handful tells the profile, and the cost grows with each.
constexpr size_t mostRadii = 16;

// A map with more landing sites than the editor counts players (a byte's
// worth) is no map to measure, and its measure grows with the sites.
constexpr long mostLandingSites = 255;

// Four decimals, so 0.833333 prints as "0.8333"; a missing value prints the phrase given.
std::string Ratio(const std::optional<double>& value, const char* missing) {
    if (!value) return missing;
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", *value);
    return text;
}

// "-" for none, else the number.
std::string Count(long value) { return value < 0 ? "-" : std::to_string(value); }

// Header lines, then a table row per site with one column per profile radius, then the ratios and
// the reach report; with fewer than two sites it stops after the table.
std::string FormatText(const Fairness& fairness, const Reach& reach, GridSize grid, const std::string& fileName) {
    std::string out;
    AppendFormatted(out, "File: %s\n", fileName.c_str());
    AppendFormatted(out, "Radius: %d\n", fairness.radius);
    out += "Radii:";
    // The first radius gets only a space and later ones ", ", giving "Radii: 4, 6, 9, 12".
    for (size_t r = 0; r < fairness.radii.size(); ++r) AppendFormatted(out, "%s %d", r == 0 ? "" : ",", fairness.radii[r]);
    AppendFormatted(out, "\nLanding sites: %zu\n", fairness.sites.size());
    AppendFormatted(out, "Landmasses: %d\n\n", fairness.landmasses);
    if (!fairness.sites.empty()) {
        // The field widths match the row format below. "  Flat land at" is two spaces and twelve
        // letters, which each row fills with "  %12s" of an empty string, so the radius columns
        // line up under their headings.
        AppendFormatted(out, "%-12s %6s %11s %10s %15s %17s %8s %9s  Flat land at", "Position", "Owner", "Local land",
                        "Territory", "Territory flat", "Nearest opponent", "By land", "Landmass");
        for (int r : fairness.radii) AppendFormatted(out, " %5d", r);
        out += "\n";
        for (const SiteFairness& site : fairness.sites) {
            char position[32];
            std::snprintf(position, sizeof position, "%d,%d", site.x, site.y);
            AppendFormatted(out, "%-12s %6d %11ld %10ld %15ld %17s %8s %9s  %12s", position, site.owner,
                            site.localLand, site.territory, site.territoryFlat, Count(site.nearestOpponent).c_str(),
                            Count(site.nearestOpponentByLand).c_str(), Count(site.landmass == 0 ? -1 : site.landmass).c_str(), "");
            for (long flat : site.flatLand) AppendFormatted(out, " %5ld", flat);
            out += "\n";
        }
        out += "\n";
    }
    // Every ratio below compares sites, so with fewer than two the report ends here.
    if (fairness.sites.size() < 2) {
        out += "Fewer than two landing sites: nothing to compare.\n";
        return out;
    }
    AppendFormatted(out, "Local-land ratio (min / max):       %s\n",
           Ratio(fairness.localLandRatio, "none (no site has local land)").c_str());
    AppendFormatted(out, "Territory fairness (Jain's index):  %s\n",
           Ratio(fairness.territoryJain, "none (no site has territory)").c_str());
    AppendFormatted(out, "Opponent ratio (min / median):      %s\n", Ratio(fairness.opponentRatio, "none").c_str());
    for (size_t r = 0; r < fairness.radii.size(); ++r) {
        AppendFormatted(out, "Flat-land ratio at radius %d (min / max): %s\n", fairness.radii[r],
                        Ratio(fairness.flatRatio[r], "none (no site has flat land)").c_str());
    }
    out += FormatReachText(grid, fairness, reach);
    return out;
}

// Six decimals, or JSON null when there is no value.
std::string JsonNumber(const std::optional<double>& value) {
    if (!value) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", *value);
    return text;
}

// Negative counts mean none and become JSON null.
std::string JsonCount(long value) { return value < 0 ? "null" : std::to_string(value); }

// The object closes with "}\n" after the reach fields; RunBalance relies on that ending when it
// inserts the teams field.
std::string FormatJson(const Fairness& fairness, const Reach& reach, GridSize grid) {
    std::string out;
    AppendFormatted(out, "{\n  \"radius\": %d,\n  \"radii\": [", fairness.radius);
    for (size_t r = 0; r < fairness.radii.size(); ++r) AppendFormatted(out, "%s%d", r == 0 ? "" : ", ", fairness.radii[r]);
    AppendFormatted(out, "],\n  \"landmasses\": %d,\n  \"sites\": [", fairness.landmasses);
    // A comma goes before every site but the first, so the list never ends with a comma.
    for (size_t i = 0; i < fairness.sites.size(); ++i) {
        const SiteFairness& site = fairness.sites[i];
        AppendFormatted(out, "%s\n    {\"x\": %d, \"y\": %d, \"owner\": %d, \"localLand\": %ld, \"territory\": %ld, ",
               i == 0 ? "" : ",", site.x, site.y, site.owner, site.localLand, site.territory);
        AppendFormatted(out, "\"territoryFlatLand\": %ld, ", site.territoryFlat);
        AppendFormatted(out, "\"nearestOpponent\": %s, \"nearestOpponentByLand\": %s, \"landmass\": %s, \"flatLand\": [",
                        JsonCount(site.nearestOpponent).c_str(), JsonCount(site.nearestOpponentByLand).c_str(),
                        JsonCount(site.landmass == 0 ? -1 : site.landmass).c_str());
        for (size_t r = 0; r < site.flatLand.size(); ++r) AppendFormatted(out, "%s%ld", r == 0 ? "" : ", ", site.flatLand[r]);
        out += "]}";
    }
    // With no sites the list closes straight after its '[', as "[]".
    out += fairness.sites.empty() ? "],\n" : "\n  ],\n";
    AppendFormatted(out, "  \"localLandRatio\": %s,\n", JsonNumber(fairness.localLandRatio).c_str());
    AppendFormatted(out, "  \"territoryJain\": %s,\n", JsonNumber(fairness.territoryJain).c_str());
    AppendFormatted(out, "  \"opponentRatio\": %s,\n  \"flatRatio\": [", JsonNumber(fairness.opponentRatio).c_str());
    for (size_t r = 0; r < fairness.radii.size(); ++r) {
        // A radius with no ratio entry prints null, so the list always has one entry per radius.
        const std::optional<double> ratio = r < fairness.flatRatio.size() ? fairness.flatRatio[r] : std::nullopt;
        AppendFormatted(out, "%s%s", r == 0 ? "" : ", ", JsonNumber(ratio).c_str());
    }
    out += "],\n" + FormatReachJson(grid, fairness, reach) + "}\n";
    return out;
}

// The radii of "4,6,9,12": whole numbers 0 .. largestRadius, each once, ascending.
bool ParseRadii(const std::string& text, std::vector<int>& radii) {
    // Cleared so that the listed radii replace the default profile instead of adding to it.
    radii.clear();
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        long radius = 0;
        if (!ParseWholeNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), 0,
                              largestRadius, radius))
            return false;
        // A repeated radius is dropped, not refused: "9,4,9" keeps 9 and 4, and the sort makes {4,
        // 9}.
        if (std::find(radii.begin(), radii.end(), int(radius)) == radii.end()) radii.push_back(int(radius));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    std::sort(radii.begin(), radii.end());
    return true;
}

// Each site's territory in its owner's colour, and the sites on top.
bool WriteBalancePicture(const SizedMap& map, const Fairness& fairness, const std::string& assetDir,
                         const std::string& pictureName, PngCompression compression, std::string& error) {
    // One colour per player, read from the artwork folder, for the territories.
    int colours[playerColourCount][3];
    if (!ReadOverviewColours(assetDir.c_str(), colours, error)) return false;
    if (WriteOverviewPicture(map, MarksOfFairness(map, fairness), colours, pictureName.c_str(), error, compression))
        return true;
    // The picture's name is put in front so the message says which file could not be made.
    error = pictureName + ": " + error;
    return false;
}

// Every option is checked before the map is read. The map is then checked, measured, and the
// picture and plot are written before the report, so a failed output prints no report.
int RunBalance(const Arguments& args) {
    std::string error;
    if (args.words.size() != 1) return UsageError("balance needs one map file");
    const std::string& mapName = args.words[0];
    // The default is used when --radius is absent; only a radius given on the command line is
    // added to the profile below.
    long radius = defaultFairnessRadius;
    if (HasOption(args, "--radius") && !ParseWholeNumber(OptionValue(args, "--radius"), 0, largestRadius, radius))
        return UsageError("the radius must be a whole number from 0 to 65535: " + OptionValue(args, "--radius"));
    std::vector<int> radii(std::begin(profileRadii), std::end(profileRadii));
    const std::string radiiList = OptionValue(args, "--radii");
    // Counting commas before parsing refuses an overlong list cheaply: "1,2,3" has 2 commas, so 3
    // radii. The count is computed even without --radii but only used with it.
    const size_t listed = size_t(std::count(radiiList.begin(), radiiList.end(), ',')) + 1;
    if (HasOption(args, "--radii") && listed > mostRadii)
        return UsageError("--radii takes at most " + std::to_string(mostRadii) + " radii, not " +
                          std::to_string(listed));
    if (HasOption(args, "--radii") && !ParseRadii(radiiList, radii))
        return UsageError("the radii must be whole numbers from 0 to 65535 between commas: " + radiiList);
    // A radius given with --radius joins the profile unless it is already there, and the profile
    // stays sorted.
    if (HasOption(args, "--radius") && std::find(radii.begin(), radii.end(), int(radius)) == radii.end()) {
        radii.push_back(int(radius));
        std::sort(radii.begin(), radii.end());
    }
    const bool picture = HasOption(args, "--picture");
    const std::string pictureName = OptionValue(args, "--picture");
    // --assets and --compression only affect the picture, so without --picture they are refused
    // rather than ignored.
    if (!picture && HasOption(args, "--assets")) return UsageError("--assets is for the picture: add --picture");
    if (!picture && HasOption(args, compressionOption.name))
        return UsageError("--compression is for the picture: add --picture");
    const std::string plotName = OptionValue(args, "--plot");
    if (HasOption(args, "--plot") && !EndsWith(plotName, ".svg") && !EndsWith(plotName, ".png"))
        return UsageError("the plot's name must end in .svg or .png: " + plotName);
    long teamSize = 0;
    // A team size of 0 stays and means no teams, since a given size must be at least 1.
    if (HasOption(args, "--teams") && !ParseWholeNumber(OptionValue(args, "--teams"), 1, maxPlayerCount, teamSize))
        return UsageError("the team size must be a whole number from 1 to " + std::to_string(maxPlayerCount) + ": " +
                          OptionValue(args, "--teams"));
    PngCompression compression = PngCompression::Fast;
    if (!ReadCompression(args, compression, error)) return UsageError(error);

    SizedMap map;
    if (!ReadMapOrReport(mapName, map)) return exitBadMap;
    // One landing site per cell marked as such.
    const long sites =
        std::count_if(map.map.cells.begin(), map.map.cells.end(), [](const Cell& c) { return c.landingSite; });
    if (sites > mostLandingSites) {
        ReportError(DisplayName(mapName) + ": " + std::to_string(sites) + " landing sites, more than the " +
                    std::to_string(mostLandingSites) + " players a map can have");
        return exitBadMap;
    }
    // Six players cannot form teams of 4 (6 % 4 = 2), and a map with no players cannot form teams
    // at all.
    if (teamSize > 0 && (map.map.playerCount == 0 || map.map.playerCount % teamSize != 0)) {
        ReportError(DisplayName(mapName) + ": " + std::to_string(map.map.playerCount) + " players cannot make teams of " +
                    std::to_string(teamSize) + ": the team size must divide the players");
        return exitBadMap;
    }
    // Measured once and used by the picture, the reach, the report and the teams.
    const Fairness fairness = MeasureFairness(map, int(radius), radii);
    // The picture first: a report is printed only when everything asked for was made.
    if (picture &&
        !WriteBalancePicture(map, fairness, OptionValue(args, "--assets", DefaultAssetDir()), pictureName, compression,
                             error)) {
        ReportError(error);
        return exitNoOutput;
    }
    const Reach reach = MeasureReach(map, fairness);
    if (HasOption(args, "--plot") &&
        !WriteReachPlot(plotName.c_str(), map.grid, fairness, reach, DisplayName(mapName), error)) {
        ReportError(error);
        return exitNoOutput;
    }
    // The file name appears only in the text report; the JSON object does not carry it.
    std::string report = HasOption(args, "--json") ? FormatJson(fairness, reach, map.grid)
                                                   : FormatText(fairness, reach, map.grid, DisplayName(mapName));
    if (teamSize > 0) {
        const TeamBalance teams = MeasureTeams(fairness, reach, map.map.playerCount, int(teamSize));
        // The object ends in "\n}\n": the field goes after the last one, before its line ends.
        if (HasOption(args, "--json")) report.insert(report.size() - 3, ",\n" + FormatTeamsJson(teams));
        else report += FormatTeamsText(teams);
    }
    // Printed only once every requested file has been written.
    std::fputs(report.c_str(), stdout);
    return exitDone;
}

}  // namespace

// The command's name, usage line, help text, accepted options and the files it reads and writes,
// with RunBalance as the code it runs.
extern const Command balanceCommand = {
    "balance",
    "FILE [--radius R] [--radii LIST] [--json] [--picture OUT.png [--assets DIR]] [--compression fast|small] "
    "[--plot OUT.svg|OUT.png] [--teams K]",
    "how fair the landing sites are, measured where players live: for each,\n"
    "the land within R steps over land (local land), the land nearer to it\n"
    "than to any other site over land (territory), the steps to the nearest\n"
    "other site, through any cells and over land only, its landmass, and\n"
    "its flat land (height 1 or 2) within each radius of the profile over\n"
    "land; then the local-land ratio (min / max), territory fairness\n"
    "(Jain's index), opponent ratio (min / median) and the flat-land ratio\n"
    "(min / max) at each radius; the territory flat-land ratio; the reach\n"
    "(the larger of 12 and half the median nearest opponent) and the\n"
    "flat-land ratio at every radius from 3 to it; and the thin connections:\n"
    "sites of one landmass that eroding it by one step (land beside water or\n"
    "on the top or bottom edge becomes water) parts, each with the eroded\n"
    "cells of the narrowest way between them, the cells to widen the land round\n"
    "  --radius   the local-land radius in steps (default 6), added to the\n"
    "             profile\n"
    "  --radii    the profile's radii (default 4,6,9,12), at most 16\n"
    "  --json     one JSON object instead of the table\n"
    "  --picture  a PNG overview: heights with hills darker than flat land,\n"
    "             territories in their owners' colours, and the sites\n"
    "  --assets   the artwork folder with the player colours (default:\n"
    "             mapeditor-tool's own)\n"
    "  --plot     a plot of flat land against radius up to the reach, a\n"
    "             line per site, the poorest and the richest at the reach\n"
    "             thick and named, the reach marked: SVG, or a PNG picture\n"
    "             when the name ends in .png\n"
    "  --teams    players in teams of K (players 1..K team 1, K+1..2K\n"
    "             team 2, ...; K divides the map's players): each\n"
    "             team's players, territory and flat land at every radius\n"
    "             from 3 to the reach (its players' added up), and\n"
    "             poorest team / richest team of each; in the JSON, the\n"
    "             field \"teams\"",
    {{"--radius", true}, {"--radii", true}, {"--json", false}, {"--picture", true}, {"--assets", true},
     compressionOption, {"--plot", true}, {"--teams", true}},
    {{FileRole::Input, FileKind::Map, nullptr, 0}, {FileRole::Output, FileKind::Picture, "--picture"}},

    RunBalance};
