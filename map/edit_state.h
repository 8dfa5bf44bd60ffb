// The part of the editor state that the map's editing operations act on.
// The editor front end owns and changes it; the brushes read it.
#pragma once

#include <cstdint>

#include "map/map_model.h"

enum Brush : uint8_t {
    BrushAltitude = 0,
    BrushTerritory = 1,
    BrushLandingSites = 2,
};

extern CellPos cursor;          // the cell the brush acts on
extern uint8_t currentBrush;    // a Brush
extern uint8_t currentPlayer;   // 0 .. playerCount; what the Territory brush writes
extern bool viewDrawn;          // the screen shows the current state
