// SPDX-License-Identifier: MIT
#include "artwork/colours.h"

#include <fstream>

#include "artwork/artwork_files.h"

int ReadPlayerColours(const char* dir, int colours[playerColourCount][3]) {
    // Once a read fails the stream stays failed, so every later entry keeps
    // its value.
    std::ifstream in(ArtworkPath(dir, playerColoursFile));
    // Counts only players whose three components all parsed: a file of 95 numbers gives 31, since
    // the last player gets just two.
    int whole = 0;
    for (int player = 0; player < playerColourCount; ++player) {
        int read = 0;
        for (int component = 0; component < 3; ++component) {
            int value;
            if (in >> value) {
                colours[player][component] = value;
                ++read;
            }
        }
        if (read == 3) ++whole;
    }
    return whole;
}

RgbColour OwnerColour(int owner, const int colours[playerColourCount][3]) {
    // The mask picks the entry from the low 8 bits, so owner 257 reads as id 1, and a negative
    // owner such as -1 becomes 255 and gets grey.
    const int id = owner & 0xFF;
    if (id >= playerColourCount) return RgbColour{unknownOwnerGrey, unknownOwnerGrey, unknownOwnerGrey};
    return RgbColour{uint8_t(colours[id][0] & 0xFF), uint8_t(colours[id][1] & 0xFF), uint8_t(colours[id][2] & 0xFF)};
}
