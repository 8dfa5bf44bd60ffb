// SPDX-License-Identifier: MIT
#include "editor/commands.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "artwork/screen_layout.h"
#include "editor/editor_state.h"
#include "editor/frame.h"
#include "editor/prompts.h"
#include "editor/startup.h"
#include "editor/unsaved_work.h"
#include "editor/view.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "map/brushes.h"
#include "map/map_file.h"

namespace {

// The lines of the prompts' dialogues: prompt, fields, a second prompt.
constexpr int firstFieldLine = PromptLine(1);
constexpr int secondFieldLine = PromptLine(2);
constexpr int secondPromptLine = PromptLine(3);
constexpr int thirdFieldLine = PromptLine(4);

// Shared by all the prompts. Each ReadLine call is given the buffer's size, which bounds what can
// be typed into it.
char fileName[64];
char widthText[16];
char heightText[16];
char numberText[16];

// Leading decimal digits of typed text, 0 when there are none. Unlike atoi
// it saturates instead of overflowing on absurdly long digit strings.
long TypedNumber(const char* text) { return std::strtol(text, nullptr, 10); }

// The flip makes the prompt visible before the ReadLine that follows it starts waiting for input.
void ShowPrompt(const char* prompt) {
    ClearPanel();
    PrintText(screen, uiFont, 0, promptLine, "%s", prompt);
    FlipScreen(screen);
}

// One step of the cursor: the row test decides whether it moves; the view is
// centred on it either way.
void MoveCursor(bool allowed, int dx, int dy) {
    // When the step is refused, the view is still centred on the cursor, so KP5 (allowed false, no
    // step) only recentres.
    if (allowed) {
        cursor.x = static_cast<int16_t>(cursor.x + dx);
        cursor.y = static_cast<int16_t>(cursor.y + dy);
    }
    CentreView(CellPos(cursor));
}

void ChoosePlayer(const Map& map) {
    // A map with no players gets a message instead of the prompt, and currentPlayer keeps its
    // value.
    if (map.playerCount == 0) {
        ClearPanel();
        PrintText(screen, uiFont, 0, promptLine,
                  "This map is not setted for this option. - Press any key to continue");
        FlipScreen(screen);
        WaitForInput();
        viewDrawn = false;
        return;
    }
    ClearPanel();
    PrintText(screen, uiFont, 0, promptLine, "Type the Player ID(MAX:%d)", map.playerCount);
    FlipScreen(screen);
    ReadLine(screen, uiFont, 0, firstFieldLine, numberText, sizeof numberText);
    currentPlayer = static_cast<uint8_t>(TypedNumber(numberText));
    // Ids above the map's player count fall back to 0. An id of 0 is accepted as typed.
    if (currentPlayer > map.playerCount) {
        currentPlayer = 0;
    }
    // The prompt has drawn over the panel, so the whole screen must be redrawn.
    viewDrawn = false;
}

void LoadMapFile(Map& map) {
    ShowPrompt("Type .map file name:");
    ReadLine(screen, uiFont, 0, firstFieldLine, fileName, sizeof fileName);
    LoadTypedFile(map, fileName);
}

void MakeNewMap(Map& map) {
    ShowPrompt("Type Map width and height (must be pair numbers):");
    ReadLine(screen, uiFont, 0, firstFieldLine, widthText, sizeof widthText);
    // Width and height are typed on two separate lines under the prompt. The player count gets its
    // own prompt below them, and MakeMapFromTypedSizes checks all three together.
    ReadLine(screen, uiFont, 0, secondFieldLine, heightText, sizeof heightText);
    PrintText(screen, uiFont, 0, secondPromptLine, "Number of Players(MAX 32):");
    FlipScreen(screen);
    ReadLine(screen, uiFont, 0, thirdFieldLine, numberText, sizeof numberText);
    MakeMapFromTypedSizes(map, widthText, heightText, numberText);
}

void SaveMapFile(const Map& map) {
    ShowPrompt("Type .map file name:");
    ReadLine(screen, uiFont, 0, firstFieldLine, fileName, sizeof fileName);
    SaveTypedFile(map, fileName);
}

}  // namespace

void ShowMessage(const char* message) {
    ClearPanel();
    const std::string text = std::string(message) + " - Press any key to continue";
    // One line when it fits; a long file name or reason goes on to the next
    // lines rather than being cut off at the screen's edge.
    size_t start = 0;
    int y = promptLine;
    // Each line is printed with text that fits the screen width. The loop stops once a further
    // line would pass the bottom of the screen, and the rest of the message is not shown.
    while (start < text.size() && y + panelLineStep <= screenHeight) {
        size_t end = text.size();
        // The line starts as everything left over. While it is too wide, its end moves back to the
        // last space before it. If there is no space after `start`, the end moves back one
        // character at a time.
        while (end > start && TextWidth(uiFont, "%.*s", int(end - start), text.c_str() + start) > screenWidth) {
            const size_t space = text.rfind(' ', end - 1);
            end = (space != std::string::npos && space > start) ? space : end - 1;
        }
        // Even a single character that is too wide gets printed, so `start` always moves forward
        // and the loop always ends.
        if (end == start) end = start + 1;
        PrintText(screen, uiFont, 0, y, "%.*s", int(end - start), text.c_str() + start);
        // Spaces at the break are skipped so that the next line does not begin with them.
        start = end;
        while (start < text.size() && text[start] == ' ') ++start;
        y += panelLineStep;
    }
    FlipScreen(screen);
    WaitForInput();
    viewDrawn = false;
}

void LoadTypedFile(Map& map, const char* name) {
    std::string error;
    if (!LoadMap(map, name, error)) {
        std::string message = "Cannot load " + std::string(name) + ": " + error;
        ShowMessage(message.c_str());
        return;
    }
    MarkWorkSaved(map, name);
    // After a successful load the view goes back to the map's origin. A failed load returns before
    // this and leaves the view where it was.
    viewX = 0;
    viewY = 0;
    viewDrawn = false;
}

void SaveTypedFile(const Map& map, const char* name) {
    // A save over the pictures or settings the editor starts from would stop
    // the next start, or reach an installed copy through the links to it.
    if (IsEditorArtwork(name)) {
        ShowMessage(("Cannot save " + std::string(name) + ": the editor's own artwork has that name").c_str());
        return;
    }
    std::string error;
    if (!SaveMap(map, name, error)) {
        std::string message = "Cannot save " + std::string(name) + ": " + error;
        ShowMessage(message.c_str());
        return;
    }
    MarkWorkSaved(map, name);
    viewDrawn = false;
}

void MakeMapFromTypedSizes(Map& map, const char* width, const char* height, const char* players) {
    const long columns = TypedNumber(width);
    const long rows = TypedNumber(height);
    const long playerCount = TypedNumber(players);
    char message[160];
    // The sizes stay `long` until they are checked. The narrowing casts come only after both
    // checks have passed.
    if (!IsValidMapSize(columns, rows)) {
        std::snprintf(message, sizeof message,
                      "Cannot make a %ldx%ld map: use even sizes above 0, at most %ld cells",
                      columns, rows, maxCellCount);
        ShowMessage(message);
        return;
    }
    if (playerCount > maxPlayerCount) {
        std::snprintf(message, sizeof message, "Cannot make a map for %ld players: at most %d",
                      playerCount, maxPlayerCount);
        ShowMessage(message);
        return;
    }
    NewMap(map, static_cast<int>(columns), static_cast<int>(rows), static_cast<int>(playerCount));
    // A new map has no file name yet.
    MarkWorkSaved(map, nullptr);
    viewX = 0;
    viewY = 0;
    viewDrawn = false;
}

void ApplyBrush(Map& map, bool plus) {
    viewDrawn = false;
    BrushCell(map, CurrentGrid(), cursor, currentBrush, currentPlayer, plus);
}

void HandleKey(SDLKey key, Map& map) {
    // The cursor's row and the map height are read once, before any move. Up and down move two
    // rows, so up needs y > 1 and down needs y < height - 2. Diagonals move one row, so they need
    // y > 0 or y < height - 1. For example, with height 10 and y 8, Down is refused but End moves
    // to row 9.
    const int y = cursor.y;
    const int height = mapHeight;
    switch (key) {
        case SDLK_ESCAPE: quitRequested = true; break;
        case SDLK_g:
            showGrid = !showGrid;
            viewDrawn = false;
            break;
        case SDLK_p: ChoosePlayer(map); break;
        case SDLK_l: LoadMapFile(map); break;
        case SDLK_n: MakeNewMap(map); break;
        case SDLK_s: SaveMapFile(map); break;
        case SDLK_KP_PLUS: ApplyBrush(map, true); break;
        case SDLK_KP_MINUS: ApplyBrush(map, false); break;
        case SDLK_F1:
        case SDLK_F2:
        case SDLK_F3:
            // SDLK_F1 to SDLK_F3 are consecutive key codes, so F1 gives brush 0 and F3 gives brush
            // 2.
            currentBrush = static_cast<uint8_t>(key - SDLK_F1);
            viewDrawn = false;
            break;
        case SDLK_KP8:
        case SDLK_UP: MoveCursor(y > 1, 0, -2); break;
        case SDLK_KP2:
        case SDLK_DOWN: MoveCursor(y < height - 2, 0, 2); break;
        case SDLK_KP4:
        // Sideways moves are never refused here, whatever the map's width.
        case SDLK_LEFT: MoveCursor(true, -2, 0); break;
        case SDLK_KP6:
        case SDLK_RIGHT: MoveCursor(true, 2, 0); break;
        case SDLK_KP7:
        case SDLK_HOME: MoveCursor(y > 0, -1, -1); break;
        case SDLK_KP9:
        case SDLK_PAGEUP: MoveCursor(y > 0, 1, -1); break;
        case SDLK_KP1:
        case SDLK_END: MoveCursor(y < height - 1, -1, 1); break;
        case SDLK_KP3:
        case SDLK_PAGEDOWN: MoveCursor(y < height - 1, 1, 1); break;
        case SDLK_KP5: MoveCursor(false, 0, 0); break;
        default: break;
    }
}
