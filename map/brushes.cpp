#include "map/brushes.h"

#include <cstddef>

#include "map/edit_state.h"

namespace {

// Within one level the cells that start a step are fixed before the level
// begins: a step writes L - 1 (or L + 1), never L, and only to cells further
// away than that. So the visiting order inside a level does not change the
// result, and the cells are walked in memory order instead of the column by
// column scan, which would stride through the array. The neighbours are the
// eight of NeighbourPos with the column wrapped and the rows cut off, looked
// up straight in index space (row pair k holds rows 2k and 2k + 1).
template <bool raise>
void SmoothSlopes(Map& map) {
    const int w = mapWidth;
    const int h = mapHeight;
    // Sizes the model cannot hold are never smoothed; nobody makes them.
    if (!IsValidMapSize(w, h) || map.cells.size() != size_t(w) * (h / 2)) {
        return;
    }
    Cell* cells = map.cells.data();
    const int pairs = h / 2;
    for (int step = 0; step < 8; ++step) {
        const int level = raise ? 5 - step : -3 + step;
        const int target = raise ? level - 1 : level + 1;
        for (int k = 0; k < pairs; ++k) {
            const int rowStart = k * w;
            for (int x = 0; x < w; ++x) {
                if (cells[rowStart + x].height != level) {
                    continue;
                }
                const int y = 2 * k + (x & 1);
                const int left2 = x >= 2 ? x - 2 : x - 2 + w;
                const int right2 = x + 2 < w ? x + 2 : x + 2 - w;
                const int left1 = x >= 1 ? x - 1 : x - 1 + w;
                const int right1 = x + 1 < w ? x + 1 : x + 1 - w;
                // Row pair of the positions one row above and below.
                const int upPair = (y - 1) / 2;
                const int downPair = (y + 1) / 2;
                int around[8];
                int count = 0;
                if (y >= 2) around[count++] = rowStart - w + x;           // 0
                if (y >= 1) around[count++] = upPair * w + right1;        // 1
                around[count++] = rowStart + right2;                      // 2
                if (y + 1 < h) around[count++] = downPair * w + right1;   // 3
                if (y + 2 < h) around[count++] = rowStart + w + x;        // 4
                if (y + 1 < h) around[count++] = downPair * w + left1;    // 5
                around[count++] = rowStart + left2;                       // 6
                if (y >= 1) around[count++] = upPair * w + left1;         // 7
                for (int n = 0; n < count; ++n) {
                    int16_t& other = cells[around[n]].height;
                    if (raise ? other < target : other > target) {
                        other = static_cast<int16_t>(target);
                    }
                }
            }
        }
    }
}

}  // namespace

void RaiseSlopes(Map& map) { SmoothSlopes<true>(map); }

void LowerSlopes(Map& map) { SmoothSlopes<false>(map); }

void ApplyBrush(Map& map, bool plus) {
    viewDrawn = false;
    if (mapWidth == 0) {
        return;
    }
    CellPos p = cursor;
    // The cursor keys can leave x left of column 0; the view shows that as
    // the same column one turn round, so the brush acts there too.
    if (p.x < 0 && p.y >= 0 && p.y < mapHeight) {
        p.x = static_cast<int16_t>(WrapColumn(p.x));
    }
    if (!IsValidPos(p) || CellIndex(p) >= map.cells.size()) {
        return;
    }
    Cell& cell = map.cells[CellIndex(p)];
    switch (currentBrush) {
    case BrushAltitude:
        if (plus) {
            if (cell.height <= 4) ++cell.height;
            RaiseSlopes(map);
        } else {
            if (cell.height >= -2) --cell.height;
            LowerSlopes(map);
        }
        break;
    case BrushTerritory:
        cell.owner = plus ? int16_t(currentPlayer) : int16_t(0);
        break;
    case BrushLandingSites:
        cell.landingSite = plus;
        break;
    default:
        break;
    }
}
