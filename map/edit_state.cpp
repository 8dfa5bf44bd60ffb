/*
 * Defines the shared editing state: the cursor starts on cell (0, 0), with the altitude brush and
 * player 0.
 */
#include "map/edit_state.h"

CellPos cursor{0, 0};
uint8_t currentBrush = BrushAltitude;
uint8_t currentPlayer = 0;
bool viewDrawn = false;
