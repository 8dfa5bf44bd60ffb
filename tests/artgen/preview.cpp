// SPDX-License-Identifier: MIT
// artwork_preview <assetdir> <out.png> [zoomed.png]: composes an editor frame
// from the generated artwork — mixed heights, territory of several players,
// landing sites, the grid, the cursor, the panel text, the minimap and the
// GUI frame — so the artwork can be judged as a person sees it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/artgen/art_files.h"

using namespace artcheck;

// Builds a sample editor screen from the artwork in the given folder and writes it as a PNG, with
// an optional enlarged crop of the middle. A 64 x 64 diamond map is stored in half-size rows,
// given a hilly island, levelled, divided among owners and marked with landing sites. The compose
// lambda then paints four tile layers, the text panel, a minimap and the GUI overlay onto an 800 x
// 600 picture. The exit status is 2 for bad arguments, 1 when any file cannot be read or written,
// and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: artwork_preview <assetdir> <out.png> [zoomed.png]\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::string error;
    // As the drawing below uses them, terrain tiles 0 to 8 are ground by height, 9 the border row,
    // 10 the cursor, 11 territory, 12 the grid and 13 landing sites.
    Picture tiles[14], gui, posrect;
    for (int i = 0; i < 14; ++i)
        if (!ReadPng(dir + "/terrain/" + std::to_string(i) + ".png", tiles[i], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    std::vector<Rgb> colours;
    Font font;
    if (!ReadPng(dir + "/GUI.png", gui, error) || !ReadPng(dir + "/posrect.png", posrect, error) ||
        !ReadPlayerColours(dir + "/PColors.txt", colours) || !ReadFont(dir + "/font", font)) {
        std::fprintf(stderr, "cannot read the artwork in %s %s\n", dir.c_str(), error.c_str());
        return 1;
    }

    // A 64 x 64 map: an island with a mountain, levelled to one step per
    // neighbour, shared between a few players, with some landing sites.
    const int W = 64, H = 64;
    struct Cell {
        int height = -3, owner = 0, landing = 0;
    };
    // Only cells with x + y even exist, so each pair of rows shares one row of W entries: (2, 0)
    // is entry 2 and (3, 1) is entry 3.
    std::vector<Cell> cells(size_t(W) * H / 2);
    auto cell = [&](int x, int y) -> Cell& { return cells[size_t(x) + size_t(W) * size_t(y / 2)]; };
    for (int y = 0; y < H; ++y)
        for (int x = (y % 2); x < W; x += 2) {
            // Rows are half as tall as columns are wide, so the y distance is halved. The peak
            // sits at (14, 12), and v falls by 0.55 per unit of distance plus small waves before
            // it is clamped to -3..5.
            double dx = (x - 14) / 1.0, dy = (y - 12) / 2.0;
            double d = std::sqrt(dx * dx + dy * dy);
            double v = 6.5 - d * 0.55 + std::sin(x * 0.7) * 0.6 + std::cos(y * 0.45) * 0.6;
            cell(x, y).height = std::clamp(int(std::floor(v)), -3, 5);
        }
    // Repeats until no cell stands more than one step above any of its eight neighbours; heights
    // only ever fall, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (int y = 0; y < H; ++y)
            for (int x = (y % 2); x < W; x += 2) {
                // Every offset has an even x + y, so a neighbour is always a stored cell.
                const int nb[8][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {-2, 0}, {2, 0}, {0, -2}, {0, 2}};
                for (auto& n : nb) {
                    // Columns wrap around the map width, but rows past the top or bottom have no
                    // neighbour.
                    int nx = (x + n[0] + W) % W, ny = y + n[1];
                    if (ny < 0 || ny >= H) continue;
                    if (cell(x, y).height > cell(nx, ny).height + 1) {
                        cell(x, y).height = cell(nx, ny).height + 1;
                        changed = true;
                    }
                }
            }
    }
    for (int y = 0; y < H; ++y)
        for (int x = (y % 2); x < W; x += 2) {
            Cell& c = cell(x, y);
            if (x >= 4 && x <= 10 && y >= 4 && y <= 14) c.owner = 1;
            if (x >= 16 && x <= 22 && y >= 6 && y <= 12) c.owner = 2;
            if (x >= 10 && x <= 16 && y >= 16 && y <= 22) c.owner = 3;
            if (x >= 2 && x <= 6 && y >= 18 && y <= 22) c.owner = 4;
            // Owner here cycles through 5, 12, 19 and 26 by cell; (18, 16) gives (34 % 4) * 7 + 5
            // = 19.
            if (x >= 18 && x <= 22 && y >= 16 && y <= 22) c.owner = 5 + (x + y) % 4 * 7;
        }
    // Every site has x + y even; an odd one would alias a neighbouring cell in the half-size
    // storage.
    const int sites[][2] = {{6, 8}, {20, 8}, {12, 18}, {4, 20}, {14, 12}, {8, 2}, {22, 2}, {20, 20}, {2, 12}};
    for (auto& s : sites) cell(s[0], s[1]).landing = 1;
    const int cursorX = 12, cursorY = 10;

    auto compose = [&](bool showGrid) {
    Picture frame = Blank(800, 600, Rgb{0, 0, 0});
    // Each layer is finished across the whole view before the next starts, so a later tile's
    // ground never covers an earlier marker.
    for (int layer = 0; layer < 4; ++layer)
        for (int x = -1; x <= 24; ++x)
            for (int y = -1; y <= 24; ++y) {
                if ((x + y) % 2) continue;
                int sx = x * 32, sy = y * 16;
                // Row -1 lies above the map and shows only the border tile and, when asked, the
                // grid; column -1 below wraps to cell 63.
                if (y == -1) {
                    if (layer == 0) Blit(frame, tiles[9], sx, sy);
                    if (layer == 3 && showGrid) Blit(frame, tiles[12], sx, sy);
                    continue;
                }
                const Cell& c = cell((x + W) % W, y);
                if (layer == 0) Blit(frame, tiles[c.height + 3], sx, sy);
                if (layer == 1 && c.owner) Blit(frame, tiles[11], sx, sy, &colours[size_t(c.owner)]);
                if (layer == 2 && c.landing) Blit(frame, tiles[13], sx, sy, &colours[size_t(c.owner)]);
                if (layer == 3 && showGrid) Blit(frame, tiles[12], sx, sy);
                // The cursor is blitted in every layer pass, so the last pass leaves it above the
                // grid.
                if (x == cursorX && y == cursorY) Blit(frame, tiles[10], sx, sy);
            }
    // The bottom map row reaches past row 400, so the panel area is cleared afterwards.
    for (int y = 400; y < 600; ++y)
        for (int x = 0; x < 800; ++x) frame.Set(x, y, Rgb{0, 0, 0});
    const char* lines[] = {"F1 - Change Height; F2 - Claim Land; F3 - Toggle Landing Sites",
                           "Cursor at:12,10. Current Player:3. Current Brush:Landing Sites",
                           "Current Map Dimension:64x64. Number of Players:32",
                           "Press N to have a New Map, L to Load, S to Save or ESC to exit",
                           "Press G to toggle grid, P to change Player."};
    for (int i = 0; i < 5; ++i) PrintText(frame, font, 0, 520 + 16 * i, lines[i]);
    PrintText(frame, font, 0, 484, "Latin-1: \xC0\xC9\xCE\xD5\xDC \xE0\xE9\xEE\xF5\xFC \xDF\xC6\xD8\xB0\xB1\xA9 {[(|)]} @#$%&");
    // Each stored cell becomes two minimap pixels at 600 + 2x on row 400 + y, green above height 0
    // and blue otherwise; entry 3 maps back to (3, 1).
    for (int i = 0; i < W * H / 2; ++i) {
        int x = i % W, y = 2 * (i / W) + x % 2;
        Rgb c = cells[size_t(i)].height > 0 ? Rgb{0, 255, 0} : Rgb{0, 0, 255};
        frame.Set(600 + 2 * x, 400 + y, c);
        frame.Set(601 + 2 * x, 400 + y, c);
    }
    Blit(frame, posrect, 600, 400);
    Blit(frame, gui, 0, 0);
    return frame;
    };
    if (!WritePng(argv[2], compose(false))) return 1;

    if (argc > 3) {
        // The middle of the map with the grid shown, three times larger.
        Picture frame = compose(true);
        // Each zoomed pixel copies frame pixel (x / 3 + 300, y / 3 + 100), so zoom pixel (5, 7)
        // reads (301, 102) and the 320 x 240 window is enlarged three times.
        Picture zoom = Blank(3 * 320, 3 * 240, Rgb{0, 0, 0});
        for (int y = 0; y < zoom.h; ++y)
            for (int x = 0; x < zoom.w; ++x) zoom.Set(x, y, frame.At(x / 3 + 300, y / 3 + 100));
        if (!WritePng(argv[3], zoom)) return 1;
    }
    return 0;
}
