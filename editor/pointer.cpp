// SPDX-License-Identifier: MIT
#include "editor/pointer.h"

#include <cstdio>

#include "artwork/screen_layout.h"
#include "editor/editor_state.h"
#include "editor/view.h"

// Set to 1 only by SetMouseTrap. TrapMouse and UnTrapMouse print a line and do nothing else when
// the flag does not match.
uint8_t mouseTrapped = 0;
SDL_Rect mouseTrapRect{0, 0, 0, 0};

namespace {

// In units of viewX and viewY, per call, for each zone the pointer is in.
constexpr int scrollStep = 2;

// SDL_WarpMouse takes 16-bit coordinates.
void Warp(int x, int y) { SDL_WarpMouse(Uint16(x), Uint16(y)); }

}  // namespace

// Each zone is tested on its own, so in a corner both axes move. The pointer is warped one pixel
// back towards the middle, but mouseX and mouseY are not changed here. Vertical scrolling stops at
// the top and near the bottom. Horizontal scrolling has no bound here, and WrapViewOrigin runs
// after all four tests.
void EdgeScroll() {
    const int h = mapHeight;
    if (mouseX <= leftZoneEnd) {
        viewX -= scrollStep;
        viewScrolled = true;
        Warp(mouseX + 1, mouseY);
    }
    if (mouseY <= topZoneEnd && viewY > 0) {
        viewY -= scrollStep;
        viewScrolled = true;
        Warp(mouseX, mouseY + 1);
    }
    if (mouseX > rightZoneStart) {
        viewX += scrollStep;
        viewScrolled = true;
        Warp(mouseX - 1, mouseY);
    }
    if (mouseY >= bottomBandTop && mouseY <= bottomBandBottom && viewY < h - viewRows - 1) {
        viewY += scrollStep;
        viewScrolled = true;
        Warp(mouseX, mouseY - 1);
    }
    WrapViewOrigin();
}

// The diamond spans 32 pixels each side of cx and 16 each side of cy, with strict edges. For
// example, dx 20 gives h 10: dy 5 passes all four tests, but dy 6 fails 6 < 6.
bool InDiamond(int cx, int cy) {
    const int dx = mouseX - cx;
    const int dy = mouseY - cy;
    const int h = dx / 2;
    return dy < h + 16 && dy < 16 - h && dy > h - 16 && dy > -h - 16;
}

// The scan starts at row 0 and stops at the first diamond that holds the pointer. A pointer over
// no visible diamond, such as over the panel, yields noCell.
CellPos PickCell(const Map&) {
    // Diamonds never overlap, so at most one position matches. The border
    // row holds no cell and is not scanned.
    CellPos picked = noCell;
    const MapView view = CurrentView();
    ScanVisible(view, CurrentGrid(), 0, [&](CellPos p) {
        if (!InDiamond(TileCornerX(view, p.x) + tileWidth / 2, TileCornerY(view, p.y) + tileHeight / 2)) return false;
        picked = p;
        return true;
    });
    return picked;
}

void SetMouseTrap(SDL_Rect r) {
    mouseTrapRect = r;
    mouseTrapped = 1;
    TrapMouse();
}

// The right and bottom limits are x + w and y + h, so the pointer may rest on those edges.
void TrapMouse() {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    if (!mouseTrapped) {
        std::puts("Illegal call of TrapMouse function");
        std::fflush(stdout);
        return;
    }
    if (x < mouseTrapRect.x) x = mouseTrapRect.x;
    if (y < mouseTrapRect.y) y = mouseTrapRect.y;
    if (x > mouseTrapRect.x + mouseTrapRect.w) x = mouseTrapRect.x + mouseTrapRect.w;
    if (y > mouseTrapRect.y + mouseTrapRect.h) y = mouseTrapRect.y + mouseTrapRect.h;
    Warp(x, y);
}

void UnTrapMouse() {
    if (mouseTrapped) {
        mouseTrapped = 0;
        return;
    }
    std::puts("Illegal call of UnTrapMouse function");
    std::fflush(stdout);
}
