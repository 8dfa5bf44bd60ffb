// SPDX-License-Identifier: MIT
#include "tests/editor/command_fixture.h"
#include "tests/editor/headless_screen.h"

#include "artwork/screen_layout.h"
#include "editor/main_loop.h"
#include "gfx/font.h"
#include "gfx/pixels.h"
#include "gfx/surface.h"

namespace {
// Sets up and tears down the headless editor fixture and supplies its event helpers. SetUp opens
// the screen, loads the font from the asset folder, resets editor state and points
// ReadMouseButtons back at SDL's real mouse state. TearDown frees the font and quits SDL. The push
// helpers queue synthetic SDL events, and PanelLineLit scans the panel left of the minimap.
Uint8 RealButtons() { return SDL_GetMouseState(nullptr, nullptr); }
}  // namespace

void HeadlessEditor::SetUp() {
    OpenHeadlessScreen();
    // An assertion that fails inside OpenHeadlessScreen only leaves that helper, so SetUp has to
    // stop here itself.
    if (HasFatalFailure()) return;
    std::string error;
    uiFont = LoadFont(MAPEDITOR_ASSET_DIR "/font", 1.0f, 1.0f, 1.0f, 1.0f, &error);
    ASSERT_NE(uiFont, nullptr) << error;
    ResetEditorState(map);
    ReadMouseButtons = RealButtons;
}

void HeadlessEditor::TearDown() {
    if (uiFont != nullptr) FreeFont(uiFont);
    uiFont = nullptr;
    SDL_Quit();
}

void HeadlessEditor::PushKey(SDLKey key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

void HeadlessEditor::PushKeys(const std::string& keys) {
    for (char c : keys) {
        PushKey(c == '\r' ? SDLK_RETURN : static_cast<SDLKey>(c));
    }
}

void HeadlessEditor::PushEvent(Uint8 type) {
    SDL_Event event{};
    event.type = type;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

bool HeadlessEditor::PanelLineLit(int y) {
    for (int row = y; row < y + 16; ++row) {
        for (int x = 0; x < minimapX; ++x) {
            // Any non-zero pixel counts as lit.
            if (ReadPixel(screen, x, row) != 0) return true;
        }
    }
    return false;
}
