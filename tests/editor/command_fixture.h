// SPDX-License-Identifier: MIT
// A headless editor for tests that drive commands and events: dummy video,
// the generated font, a fresh map and editor state.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_state.h"
#include "map/map_model.h"

class HeadlessEditor : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Queues key presses as SDL would deliver them; '\r' is Return.
    static void PushKeys(const std::string& keys);
    static void PushKey(SDLKey key);
    static void PushEvent(Uint8 type);
    // Whether any pixel of the panel line at y (16 pixels high) is lit.
    static bool PanelLineLit(int y);

    Map map;
};
