// SPDX-License-Identifier: MIT
#include "pictures/reach_plot_png.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/append_formatted.h"
#include "pictures/png_file.h"
#include "pictures/reach_plot.h"

namespace {

// The right margin is wide to hold the legend. The area between the axes is 1280 - 110 - 340 = 830
// pixels wide and 800 - 100 - 80 = 620 high.
constexpr int left = 110, right = 340, top = 100, bottom = 80;  // margins round the axes
constexpr int textScale = 2;  // 10 x 14 pixel glyphs: read without zooming in
constexpr size_t mostNamedSites = 16;  // as the SVG: past this, only the poorest and the richest are named
constexpr CanvasColour white{255, 255, 255}, ink{51, 51, 51}, black{0, 0, 0}, gridGrey{221, 221, 221}, frameGrey{136, 136, 136};
constexpr CanvasColour poorestColour{0xc0, 0x39, 0x2b}, richestColour{0x1f, 0x5f, 0xbf}, othersGrey{136, 136, 136};

// ReachPlotSiteColour fills plain ints. Each channel is narrowed to a byte for the canvas, so the
// SVG and the PNG give a site the same colour.
CanvasColour SiteRgb(size_t index) {
    int rgb[3];
    ReachPlotSiteColour(index, rgb);
    return CanvasColour{uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])};
}

// A square pen `width` pixels wide drawn along the line, end points included.
void DrawLine(RgbCanvas& canvas, int x0, int y0, int x1, int y1, int width, CanvasColour colour) {
    // This is Bresenham's line with one error term for both axes; dy is kept negative so that
    // error starts at dx + dy. For example, (0,0) to (3,1) gives dx 3, dy -1 and error 2, and the
    // pen visits (0,0), (1,0), (2,1), (3,1).
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (true) {
        // The square is centred on the point: width 5 reaches 2 pixels to each side, and width 2
        // reaches 1 to the left and 0 to the right.
        FillRect(canvas, x0 - width / 2, y0 - width / 2, width, width, colour);
        // The end test comes after drawing, so the last point is drawn and a line of zero length
        // still leaves one square.
        if (x0 == x1 && y0 == y1) return;
        const int twice = 2 * error;
        // On a diagonal step both tests pass in one turn, moving x and y together.
        if (twice >= dy) error += dy, x0 += sx;
        if (twice <= dx) error += dx, y0 += sy;
    }
}

// Text at `scale`, or at 1 when it would not fit in `room` pixels.
void DrawFitted(RgbCanvas& canvas, int x, int y, const std::string& text, int room, CanvasColour colour) {
    // There is no scale below 1. Text too wide at scale 2 is drawn at scale 1 whatever its width.
    DrawText(canvas, x, y, text, TextWidth(text, textScale) <= room ? textScale : 1, colour);
}

}  // namespace

// The figure is laid out from PlanReachPlot's axis ranges and ticks. Titles, grid, frame and reach
// mark are drawn first, then the site lines, then the legend, so later drawing covers earlier
// drawing.
RgbCanvas DrawReachPlot(const Fairness& fairness, const Reach& reach, const std::string& title) {
    RgbCanvas canvas = MakeCanvas(plotPngWidth, plotPngHeight, white);
    const std::vector<SiteFairness>& sites = fairness.sites;
    const ReachPlotPlan plan = PlanReachPlot(fairness, reach);
    const int innerWidth = plotPngWidth - left - right, innerHeight = plotPngHeight - top - bottom;
    // plan.first maps to the left axis and plan.last to the right, using integer division. The
    // max(1, ...) avoids dividing by zero when both ends are one radius. For example, with first 3
    // and last 20, radius 10 lands at 110 + 830 * 7 / 17 = 451.
    const auto X = [&](int radius) { return left + innerWidth * (radius - plan.first) / std::max(1, plan.last - plan.first); };
    // Value 0 sits on the bottom axis and yTop on the top one. The product is taken in long so
    // that large cell counts do not overflow. For example, yTop 400 and value 100 give 100 + (620
    // - 155) = 565.
    const auto Y = [&](long value) { return top + int(innerHeight - long(innerHeight) * value / plan.yTop); };

    DrawFitted(canvas, left, 20, "Flat land within R steps over land: " + title, plotPngWidth - left, black);
    DrawFitted(canvas, left, 52, plan.subtitle, plotPngWidth - left, ink);

    // Grid, ticks and their labels, the axes' names.
    for (long value = 0; value <= plan.yTop; value += plan.yStep) {
        // Each y tick is a full-width grey line. Its label is right-aligned 10 pixels left of the
        // axis and centred on the line.
        DrawLine(canvas, left, Y(value), left + innerWidth, Y(value), 1, gridGrey);
        const std::string label = std::to_string(value);
        DrawText(canvas, left - 10 - TextWidth(label, textScale), Y(value) - glyphHeight * textScale / 2, label, textScale, ink);
    }
    // Ticks step from plan.first by xStep. The last radius gets a tick only when the steps land on
    // it.
    for (int radius = plan.first; radius <= plan.last; radius += plan.xStep) {
        DrawLine(canvas, X(radius), top, X(radius), top + innerHeight, 1, gridGrey);
        const std::string label = std::to_string(radius);
        DrawText(canvas, X(radius) - TextWidth(label, textScale) / 2, top + innerHeight + 10, label, textScale, ink);
    }
    const std::string xName = "radius R (steps)", yName = "flat cells";
    DrawText(canvas, left + (innerWidth - TextWidth(xName, textScale)) / 2, plotPngHeight - 30, xName, textScale, ink);
    DrawText(canvas, 16, top + (innerHeight + TextWidth(yName, textScale)) / 2, yName, textScale, ink, true);
    // The frame is drawn after the grid, so it covers the outermost grid lines.
    DrawLine(canvas, left, top, left + innerWidth, top, 1, frameGrey);
    DrawLine(canvas, left, top + innerHeight, left + innerWidth, top + innerHeight, 1, frameGrey);
    DrawLine(canvas, left, top, left, top + innerHeight, 1, frameGrey);
    DrawLine(canvas, left + innerWidth, top, left + innerWidth, top + innerHeight, 1, frameGrey);

    // The reach, dashed: how far players get before they meet.
    const int reachX = X(reach.reach);
    // Dashes are 6 pixels on and 4 off, beginning 6 pixels above the plot. The last dash is cut at
    // the bottom axis.
    for (int y = top - 6; y < top + innerHeight; y += 10) DrawLine(canvas, reachX, y, reachX, std::min(y + 6, top + innerHeight), 2, black);
    const std::string reachLabel = Formatted("reach %d", reach.reach);
    // The label ends 4 pixels left of the dashed line, above the plot's top edge.
    DrawText(canvas, reachX - 4 - TextWidth(reachLabel, textScale), top - 26, reachLabel, textScale, black);

    // One line per site; the poorest and the richest last, on top and thick.
    const auto Line = [&](size_t s, int width, CanvasColour colour) {
        // flatLand is indexed by radius first, then by site. Each segment joins one radius to the
        // next, so fewer than two radii draw nothing.
        for (size_t r = 1; r < reach.radii.size(); ++r) {
            DrawLine(canvas, X(reach.radii[r - 1]), Y(reach.flatLand[r - 1][s]), X(reach.radii[r]), Y(reach.flatLand[r][s]),
                     width, colour);
        }
    };
    for (size_t s = 0; s < sites.size(); ++s) {
        // Without a comparison, every site is drawn thin in its own colour, including a lone site.
        if (!plan.compared || (s != plan.poorest && s != plan.richest)) Line(s, 2, SiteRgb(s));
    }
    if (plan.compared) {
        // The poorest is drawn after the richest, so it lies on top wherever the two overlap.
        Line(plan.richest, 5, richestColour);
        Line(plan.poorest, 5, poorestColour);
    }

    // The legend: the poorest and the richest first, then each site while they fit.
    const int legendX = plotPngWidth - right + 20, room = right - 20 - 40;
    // y is shared with Entry, and each entry moves it down.
    int y = top;
    const auto Entry = [&](CanvasColour colour, int width, const std::string& text) {
        // The swatch is a 28-pixel stroke at the pen width its line has in the plot.
        DrawLine(canvas, legendX, y + 7, legendX + 28, y + 7, width, colour);
        DrawFitted(canvas, legendX + 36, y, text, room, ink);
        y += 22;
    };
    if (plan.compared) {
        // The last row of flatLand gives each site's flat land at the last radius, the reach.
        const std::vector<long>& atReach = reach.flatLand.back();
        Entry(poorestColour, 5, "poorest at the reach:");
        // The site's name and count go on their own line under the heading, so the larger gaps
        // that follow leave room for two lines.
        DrawFitted(canvas, legendX + 36, y, Formatted("%s, %ld", ReachPlotSiteName(sites[plan.poorest]).c_str(), atReach[plan.poorest]),
                   room, ink);
        y += 30;
        Entry(richestColour, 5, "richest at the reach:");
        DrawFitted(canvas, legendX + 36, y, Formatted("%s, %ld", ReachPlotSiteName(sites[plan.richest]).c_str(), atReach[plan.richest]),
                   room, ink);
        y += 36;
    }
    if (sites.size() <= mostNamedSites) {
        for (size_t s = 0; s < sites.size(); ++s) {
            if (!plan.compared || (s != plan.poorest && s != plan.richest)) Entry(SiteRgb(s), 2, ReachPlotSiteName(sites[s]));
        }
    } else {
        // Past 16 sites only this entry follows. Its count leaves out the two sites named above.
        Entry(othersGrey, 2, Formatted("%zu other sites, thin", sites.size() - 2));
    }
    return canvas;
}

// The grid argument is unused. The canvas is drawn, then the PNG is created, its rows written and
// committed; && skips each later step once one fails. On failure the writer's reason is prefixed
// with the file name.
bool WriteReachPlotPng(const char* name, GridSize, const Fairness& fairness, const Reach& reach,
                       const std::string& title, std::string& error) {
    const RgbCanvas canvas = DrawReachPlot(fairness, reach, title);
    PngFile png = CreatePng(name, canvas.width, canvas.height, error);
    // All rows go in one call, each width * 3 bytes of RGB.
    if (png && png.WriteRows(canvas.pixels.data(), canvas.height, size_t(canvas.width) * 3, error) && png.Commit(error))
        return true;
    error = std::string(name) + ": " + error;
    return false;
}
