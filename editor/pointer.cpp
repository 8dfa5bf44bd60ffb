#include "editor/pointer.h"

#include <algorithm>
#include <cstdio>

#include "editor/editor_state.h"
#include "editor/view.h"

uint8_t mouseTrapped = 0;
SDL_Rect mouseTrapRect{0, 0, 0, 0};

namespace {

constexpr int leftZoneEnd = 10;     // x <= 10
constexpr int topZoneEnd = 10;      // y <= 10
constexpr int rightZoneStart = 789; // x > 789
constexpr int bottomBandTop = 390;  // the band across the view/panel border
constexpr int bottomBandBottom = 410;
constexpr int scrollStep = 2;

// SDL_WarpMouse takes 16-bit coordinates.
void Warp(int x, int y) { SDL_WarpMouse(Uint16(x), Uint16(y)); }

}  // namespace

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
    if (mouseY >= bottomBandTop && mouseY <= bottomBandBottom && viewY < h - 25) {
        viewY += scrollStep;
        viewScrolled = true;
        Warp(mouseX, mouseY - 1);
    }
    WrapViewOrigin();
}

bool InDiamond(int cx, int cy) {
    const int dx = mouseX - cx;
    const int dy = mouseY - cy;
    const int h = dx / 2;
    return dy < h + 16 && dy < 16 - h && dy > h - 16 && dy > -h - 16;
}

CellPos PickCell(const Map&) {
    const int w = mapWidth;
    const int h = mapHeight;
    // Diamonds never overlap, so at most one position matches and only the
    // visible window needs scanning.
    const int firstX = std::max(-25, viewX - 1);
    const int lastX = std::min(w - 1, viewX + viewColumns);
    const int firstY = std::max(0, viewY - 1);
    const int lastY = std::min(h - 1, viewY + viewRows);
    for (int x = firstX; x <= lastX; ++x) {
        for (int y = firstY; y <= lastY; ++y) {
            if ((x + y) & 1) continue;
            const CellPos p{int16_t(x), int16_t(y)};
            if (!IsVisible(p)) continue;
            if (InDiamond((x - viewX + 1) * columnStep, (y - viewY + 1) * rowStep)) return p;
        }
    }
    return noCell;
}

void SetMouseTrap(SDL_Rect r) {
    mouseTrapRect = r;
    mouseTrapped = 1;
    TrapMouse();
}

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
