// maptool balance: how fair a map's landing sites are to each other.
#include <cstdio>

#include "analysis/append_formatted.h"
#include "analysis/fairness.h"
#include "pictures/overview_picture.h"
#include "pictures/picture_name.h"
#include "tool/asset_dir.h"
#include "tool/commands.h"
#include "tool/compression_option.h"
#include "tool/overview_marks.h"

namespace {

constexpr long largestRadius = 65535;

std::string Ratio(const std::optional<double>& value, const char* missing) {
    if (!value) return missing;
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", *value);
    return text;
}

std::string FormatText(const Fairness& fairness, const std::string& fileName) {
    std::string out;
    AppendFormatted(out, "File: %s\n", fileName.c_str());
    AppendFormatted(out, "Radius: %d\n", fairness.radius);
    AppendFormatted(out, "Landing sites: %zu\n\n", fairness.sites.size());
    if (!fairness.sites.empty()) {
        AppendFormatted(out, "%-12s %6s %11s %10s %17s\n", "Position", "Owner", "Local land", "Territory", "Nearest opponent");
        for (const SiteFairness& site : fairness.sites) {
            char position[32], opponent[24];
            std::snprintf(position, sizeof position, "%d,%d", site.x, site.y);
            if (site.nearestOpponent < 0)
                std::snprintf(opponent, sizeof opponent, "-");
            else
                std::snprintf(opponent, sizeof opponent, "%ld", site.nearestOpponent);
            AppendFormatted(out, "%-12s %6d %11ld %10ld %17s\n", position, site.owner, site.localLand, site.territory,
                   opponent);
        }
        out += "\n";
    }
    if (fairness.sites.size() < 2) {
        out += "Fewer than two landing sites: nothing to compare.\n";
        return out;
    }
    AppendFormatted(out, "Local-land ratio (min / max):       %s\n",
           Ratio(fairness.localLandRatio, "none (no site has local land)").c_str());
    AppendFormatted(out, "Territory fairness (Jain's index):  %s\n",
           Ratio(fairness.territoryJain, "none (no site has territory)").c_str());
    AppendFormatted(out, "Opponent ratio (min / median):      %s\n", Ratio(fairness.opponentRatio, "none").c_str());
    return out;
}

std::string JsonNumber(const std::optional<double>& value) {
    if (!value) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", *value);
    return text;
}

std::string FormatJson(const Fairness& fairness) {
    std::string out;
    AppendFormatted(out, "{\n  \"radius\": %d,\n  \"sites\": [", fairness.radius);
    for (size_t i = 0; i < fairness.sites.size(); ++i) {
        const SiteFairness& site = fairness.sites[i];
        AppendFormatted(out, "%s\n    {\"x\": %d, \"y\": %d, \"owner\": %d, \"localLand\": %ld, \"territory\": %ld, ",
               i == 0 ? "" : ",", site.x, site.y, site.owner, site.localLand, site.territory);
        if (site.nearestOpponent < 0)
            out += "\"nearestOpponent\": null}";
        else
            AppendFormatted(out, "\"nearestOpponent\": %ld}", site.nearestOpponent);
    }
    out += fairness.sites.empty() ? "],\n" : "\n  ],\n";
    AppendFormatted(out, "  \"localLandRatio\": %s,\n", JsonNumber(fairness.localLandRatio).c_str());
    AppendFormatted(out, "  \"territoryJain\": %s,\n", JsonNumber(fairness.territoryJain).c_str());
    AppendFormatted(out, "  \"opponentRatio\": %s\n}\n", JsonNumber(fairness.opponentRatio).c_str());
    return out;
}

// Each site's territory in its owner's colour, and the sites on top.
bool WriteBalancePicture(const SizedMap& map, const Fairness& fairness, const std::string& assetDir,
                         const std::string& pictureName, PngCompression compression, std::string& error) {
    int colours[playerColourCount][3];
    if (!ReadOverviewColours(assetDir.c_str(), colours, error)) return false;
    if (WriteOverviewPicture(map, MarksOfFairness(map, fairness), colours, pictureName.c_str(), error, compression))
        return true;
    error = pictureName + ": " + error;
    return false;
}

int RunBalance(const Arguments& args) {
    std::string error;
    if (args.words.size() != 1) return UsageError("balance needs one map file");
    const std::string& mapName = args.words[0];
    long radius = defaultFairnessRadius;
    if (HasOption(args, "--radius") && !ParseWholeNumber(OptionValue(args, "--radius"), 0, largestRadius, radius))
        return UsageError("the radius must be a whole number from 0 to 65535: " + OptionValue(args, "--radius"));
    const bool picture = HasOption(args, "--picture");
    const std::string pictureName = OptionValue(args, "--picture");
    if (picture && !IsFitPictureName(mapName, pictureName, error)) return UsageError(error);
    if (!picture && HasOption(args, "--assets")) return UsageError("--assets is for the picture: add --picture");
    if (!picture && HasOption(args, compressionOption.name))
        return UsageError("--compression is for the picture: add --picture");
    PngCompression compression = PngCompression::Fast;
    if (!ReadCompression(args, compression, error)) return UsageError(error);

    SizedMap map;
    if (!ReadMapOrReport(mapName, map)) return exitBadMap;
    const Fairness fairness = MeasureFairness(map, int(radius));
    // The picture first: a report is printed only when everything asked for was made.
    if (picture &&
        !WriteBalancePicture(map, fairness, OptionValue(args, "--assets", DefaultAssetDir()), pictureName, compression,
                             error)) {
        ReportError(error);
        return exitNoOutput;
    }
    const std::string report =
        HasOption(args, "--json") ? FormatJson(fairness) : FormatText(fairness, DisplayName(mapName));
    std::fputs(report.c_str(), stdout);
    return exitDone;
}

}  // namespace

extern const Command balanceCommand = {
    "balance", "FILE [--radius R] [--json] [--picture OUT.png [--assets DIR]] [--compression fast|small]",
    "how fair the landing sites are: for each, the land within R steps over\n"
    "land (local land), the land nearer to it than to any other site over\n"
    "land (territory) and the steps to the nearest other site; then the\n"
    "local-land ratio (min / max), territory fairness (Jain's index) and\n"
    "opponent ratio (min / median)\n"
    "  --radius   the local-land radius in steps (default 6)\n"
    "  --json     one JSON object instead of the table\n"
    "  --picture  a PNG overview: heights, territories in their owners'\n"
    "             colours, and the sites\n"
    "  --assets   the artwork folder with the player colours (default:\n"
    "             maptool's own)\n"
    "  --compression\n"
    "             fast (the default) or small: pictures a fifth to a half\n"
    "             smaller, for sharing, written many times slower",
    {{"--radius", true}, {"--json", false}, {"--picture", true}, {"--assets", true}, compressionOption},
    RunBalance};
