// SPDX-License-Identifier: MIT
#include "pictures/reach_plot.h"

#include <algorithm>
#include <cmath>

#include "analysis/append_formatted.h"
#include "files/safe_file.h"
#include "pictures/reach_plot_png.h"

namespace {

// The whole picture is 960 by 600, and the margins leave an inner area of 630 by 460 for the axes;
// the wide right margin holds the legend.
constexpr int plotWidth = 960, plotHeight = 600;
constexpr int left = 80, right = 250, top = 80, bottom = 60;  // margins round the axes
// With more sites than this the legend names only the poorest and the richest.
constexpr size_t mostNamedSites = 16;

// Text put between tags as it is: the title is a file name.
std::string Escaped(const std::string& text) {
    // Each of the four characters that would break the markup becomes its entity, so "a<b & c"
    // comes out as "a&lt;b &amp; c"; every other byte is copied unchanged.
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// Writes each channel from ReachPlotSiteColour as two hex digits, so 166, 47, 47 becomes #a62f2f.
std::string SiteColour(size_t index) {
    int rgb[3];
    ReachPlotSiteColour(index, rgb);
    return Formatted("#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
}

}  // namespace

void ReachPlotSiteColour(size_t index, int out[3]) {
    // Each index turns the hue a further 137.508 degrees, so neighbouring indices land far apart.
    // Dividing by 60 gives a sector from 0 up to, but not including, 6.
    const double hue = std::fmod(double(index) * 137.508, 360.0) / 60.0;
    // The sector's primary channel gets the chroma, 0.465, and the next channel gets the share
    // that fades across the sector; lift, 0.1875, then raises all three. For index 0 the hue is 0,
    // so red is (0.465 + 0.1875) * 255 = 166, and green and blue are 47.
    const double chroma = 0.75 * 0.62, lightness = 0.42;
    const double secondary = chroma * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
    double rgb[3] = {0, 0, 0};
    // For index 1 the hue is 2.29 and the sector is 2, so green gets the chroma and blue gets
    // 0.465 * 0.29; the colour is 47, 166, 82.
    const int sector = int(hue);
    const int primary[6] = {0, 1, 1, 2, 2, 0}, other[6] = {1, 0, 2, 1, 0, 2};
    rgb[primary[sector]] = chroma;
    rgb[other[sector]] = secondary;
    const double lift = lightness - chroma / 2;
    for (int k = 0; k < 3; ++k) out[k] = int((rgb[k] + lift) * 255);
}

namespace {

// The step between ticks: 1, 2 or 5 times a power of ten, about `count` of them up to `most`.
long TickStep(long most, int count) {
    // Tries 1, 2 and 5, then ten times each, until most / step is at most count. For 137 and 6 the
    // quotients are 137, 68, 27 and 13, then 20 gives 6, so the step is 20.
    long step = 1;
    while (true) {
        for (long factor : {1L, 2L, 5L}) {
            if (most / (step * factor) <= count) return step * factor;
        }
        step *= 10;
    }
}

}  // namespace

// An owner above zero names a player, as in "12,7 (player 2)"; zero or less reads as no owner.
std::string ReachPlotSiteName(const SiteFairness& site) {
    return site.owner > 0 ? Formatted("%d,%d (player %d)", site.x, site.y, site.owner)
                          : Formatted("%d,%d (no owner)", site.x, site.y);
}

ReachPlotPlan PlanReachPlot(const Fairness& fairness, const Reach& reach) {
    ReachPlotPlan plan;
    const std::vector<SiteFairness>& sites = fairness.sites;
    // With no measured radii, the axis runs from firstReachRadius to the reach.
    plan.first = reach.radii.empty() ? firstReachRadius : reach.radii.front();
    plan.last = reach.radii.empty() ? reach.reach : reach.radii.back();
    // A span over 24 ticks every 5, a span over 12 every 2, and anything else every 1.
    plan.xStep = plan.last - plan.first > 24 ? 5 : plan.last - plan.first > 12 ? 2 : 1;
    // Starting at 1 keeps yTop at least 1, so Y never divides by zero. yTop rounds up to a whole
    // step: 137 with a step of 20 gives 140.
    long most = 1;
    for (const std::vector<long>& flat : reach.flatLand) {
        for (long value : flat) most = std::max(most, value);
    }
    plan.yStep = TickStep(most, 6);
    plan.yTop = (most + plan.yStep - 1) / plan.yStep * plan.yStep;
    plan.compared = sites.size() >= 2 && !reach.flatLand.empty();
    if (plan.compared) {
        // Two sites apart even when all are equal, so each line is drawn once.
        const std::vector<long>& atReach = reach.flatLand.back();
        for (size_t s = 0; s < sites.size(); ++s) {
            if (atReach[s] > atReach[plan.richest]) plan.richest = s;
        }
        plan.poorest = plan.richest == 0 ? 1 : 0;
        for (size_t s = 0; s < sites.size(); ++s) {
            if (s != plan.richest && atReach[s] < atReach[plan.poorest]) plan.poorest = s;
        }
    }
    // Picks the radius with the smallest ratio among those that have one. When none has a ratio,
    // lowest stays 0 and the subtitle gets no ratio part.
    size_t lowest = 0;
    for (size_t r = 0; r < reach.ratio.size(); ++r) {
        if (reach.ratio[r] && (!reach.ratio[lowest] || *reach.ratio[r] < *reach.ratio[lowest])) lowest = r;
    }
    plan.subtitle = Formatted("%zu sites; reach %d steps", sites.size(), reach.reach);
    if (plan.compared && reach.ratio[lowest]) {
        plan.subtitle += Formatted("; poorest / richest lowest at R = %d: %.3f; at the reach: %s", reach.radii[lowest],
                                   *reach.ratio[lowest],
                                   reach.ratio.back() ? Formatted("%.3f", *reach.ratio.back()).c_str() : "none");
    }
    return plan;
}

std::string ReachPlotSvg(GridSize, const Fairness& fairness, const Reach& reach, const std::string& title) {
    const std::vector<SiteFairness>& sites = fairness.sites;
    const ReachPlotPlan plan = PlanReachPlot(fairness, reach);
    const int first = plan.first, last = plan.last;
    const long yStep = plan.yStep, yTop = plan.yTop;
    const double innerWidth = plotWidth - left - right, innerHeight = plotHeight - top - bottom;
    // X puts the first radius at 80 and the last at 710; taking the max with 1 guards a single
    // radius. Y puts 0 at 540 and yTop at 80, so 70 of 140 lands at 310.
    const auto X = [&](int radius) { return left + innerWidth * double(radius - first) / double(std::max(1, last - first)); };
    const auto Y = [&](long value) { return top + innerHeight * (1.0 - double(value) / double(yTop)); };

    std::string out;
    AppendFormatted(out,
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
                    "font-family=\"sans-serif\" font-size=\"13\">\n",
                    plotWidth, plotHeight, plotWidth, plotHeight);
    AppendFormatted(out, "<rect width=\"%d\" height=\"%d\" fill=\"white\"/>\n", plotWidth, plotHeight);
    AppendFormatted(out, "<text x=\"%d\" y=\"28\" font-size=\"18\" font-weight=\"bold\">Flat land within R steps over land: %s</text>\n",
                    left, Escaped(title).c_str());
    const bool compared = plan.compared;
    const size_t poorest = plan.poorest, richest = plan.richest;
    AppendFormatted(out, "<text x=\"%d\" y=\"52\" fill=\"#333\">%s</text>\n", left, plan.subtitle.c_str());

    // Axes, grid and ticks.
    out += "<g stroke=\"#ddd\" stroke-width=\"1\">\n";
    // yTop is a whole number of steps, so the top edge gets a grid line too.
    for (long value = 0; value <= yTop; value += yStep) {
        AppendFormatted(out, "<line x1=\"%d\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", left, Y(value), left + innerWidth, Y(value));
    }
    const int xStep = plan.xStep;
    // If the span is not a multiple of xStep, the last radius gets no line or label.
    for (int radius = first; radius <= last; radius += xStep) {
        AppendFormatted(out, "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%.1f\"/>\n", X(radius), top, X(radius), top + innerHeight);
    }
    out += "</g>\n<g fill=\"#333\">\n";
    for (long value = 0; value <= yTop; value += yStep) {
        // Labels sit 8 pixels left of the axis, right-aligned and 4 pixels lower, so that their
        // middle meets the line.
        AppendFormatted(out, "<text x=\"%d\" y=\"%.1f\" text-anchor=\"end\">%ld</text>\n", left - 8, Y(value) + 4, value);
    }
    for (int radius = first; radius <= last; radius += xStep) {
        AppendFormatted(out, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%d</text>\n", X(radius), top + innerHeight + 20, radius);
    }
    AppendFormatted(out, "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">radius R (steps)</text>\n",
                    left + innerWidth / 2, plotHeight - 12);
    AppendFormatted(out, "<text transform=\"translate(22 %.1f) rotate(-90)\" text-anchor=\"middle\">flat cells</text>\n",
                    top + innerHeight / 2);
    out += "</g>\n";
    AppendFormatted(out, "<rect x=\"%d\" y=\"%d\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" stroke=\"#888\"/>\n", left, top,
                    innerWidth, innerHeight);
    // The reach: how far players get before they meet.
    AppendFormatted(out, "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000\" stroke-width=\"2\" stroke-dasharray=\"6 4\"/>\n",
                    X(reach.reach), top - 6, X(reach.reach), top + innerHeight);
    // The label ends 4 pixels left of the dashed line, which starts 6 pixels above the inner area.
    AppendFormatted(out, "<text x=\"%.1f\" y=\"%d\" text-anchor=\"end\" font-weight=\"bold\">reach %d</text>\n",
                    X(reach.reach) - 4, top - 10, reach.reach);

    // One line per site; the poorest and the richest last, on top and thick.
    const auto Line = [&](size_t s, double width, const std::string& colour) {
        AppendFormatted(out, "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"%.1f\" stroke-linejoin=\"round\" points=\"",
                        colour.c_str(), width);
        // Needs radii and flatLand to have the same length, with each flatLand row holding a value
        // for every site.
        for (size_t r = 0; r < reach.radii.size(); ++r) {
            AppendFormatted(out, "%s%.1f,%.1f", r == 0 ? "" : " ", X(reach.radii[r]), Y(reach.flatLand[r][s]));
        }
        out += "\"/>\n";
    };
    for (size_t s = 0; s < sites.size(); ++s) {
        if (compared && (s == poorest || s == richest)) continue;
        Line(s, 1.5, SiteColour(s));
    }
    const char* poorestColour = "#c0392b";
    const char* richestColour = "#1f5fbf";
    if (compared) {
        Line(richest, 4, richestColour);
        // Drawn after the richest line, the poorest line lies on top where the two cross.
        Line(poorest, 4, poorestColour);
    }

    // The legend: the poorest and the richest first, then each site while they fit.
    int y = top + 6;
    const int legendX = plotWidth - right + 20;
    // Draws a 24-pixel sample stroke 4 pixels above the text baseline, then moves the next entry
    // down 18.
    const auto Entry = [&](const std::string& colour, double width, const std::string& text) {
        AppendFormatted(out, "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"%s\" stroke-width=\"%.1f\"/>\n", legendX,
                        y - 4, legendX + 24, y - 4, colour.c_str(), width);
        AppendFormatted(out, "<text x=\"%d\" y=\"%d\">%s</text>\n", legendX + 30, y, Escaped(text).c_str());
        y += 18;
    };
    if (compared) {
        Entry(poorestColour, 4, "poorest at the reach:");
        // The name and the flat land at the reach go on a line of their own, hence the larger
        // steps of 24 and 30.
        AppendFormatted(out, "<text x=\"%d\" y=\"%d\">%s, %ld</text>\n", legendX + 30, y,
                        ReachPlotSiteName(sites[poorest]).c_str(), reach.flatLand.back()[poorest]);
        y += 24;
        Entry(richestColour, 4, "richest at the reach:");
        AppendFormatted(out, "<text x=\"%d\" y=\"%d\">%s, %ld</text>\n", legendX + 30, y,
                        ReachPlotSiteName(sites[richest]).c_str(), reach.flatLand.back()[richest]);
        y += 30;
    }
    if (sites.size() <= mostNamedSites) {
        for (size_t s = 0; s < sites.size(); ++s) {
            if (compared && (s == poorest || s == richest)) continue;
            Entry(SiteColour(s), 1.5, ReachPlotSiteName(sites[s]));
        }
    } else {
        // The rest share one grey entry, since the poorest and richest are already named above.
        Entry("#888", 1.5, Formatted("%zu other sites, thin", sites.size() - 2));
    }
    out += "</svg>\n";
    return out;
}

bool WriteReachPlot(const char* name, GridSize grid, const Fairness& fairness, const Reach& reach,
                    const std::string& title, std::string& error) {
    const std::string text = name;
    // Only a lower-case ".png" ending picks the PNG writer; any other name gets SVG text through
    // WriteFileSafely.
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, ".png") == 0)
        return WriteReachPlotPng(name, grid, fairness, reach, title, error);
    if (WriteFileSafely(name, ReachPlotSvg(grid, fairness, reach, title), error)) return true;
    // Only on the SVG path does the file name go before the reason.
    error = std::string(name) + ": " + error;
    return false;
}
