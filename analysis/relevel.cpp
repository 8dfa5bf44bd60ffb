// SPDX-License-Identifier: MIT
#include "analysis/relevel.h"

#include <algorithm>
#include <climits>
#include <queue>
#include <utility>

namespace {

// bound(c) = best over pinned p of h(p) -/+ d(p, c), with the p it came
// from. Spread outward from all pinned cells at once, best values first:
// each step costs one level, so every cell is settled by its best source.
template <bool lower>
void SpreadBound(GridSize grid, const std::vector<Cell>& cells, const std::vector<uint8_t>& pinned,
                 std::vector<int32_t>& bound, std::vector<size_t>& source) {
    const int32_t none = lower ? INT32_MIN : INT32_MAX;
    bound.assign(cells.size(), none);
    source.assign(cells.size(), 0);
    // Best value first; among equals the lower cell index, so the result never depends on the heap.
    using Entry = std::pair<int32_t, size_t>;
    auto worse = [](const Entry& a, const Entry& b) {
        if (a.first != b.first) return lower ? a.first < b.first : a.first > b.first;
        return a.second > b.second;
    };
    std::priority_queue<Entry, std::vector<Entry>, decltype(worse)> queue(worse);
    for (size_t c = 0; c < cells.size(); ++c) {
        if (!pinned[c]) continue;
        bound[c] = cells[c].height;
        source[c] = c;
        queue.emplace(bound[c], c);
    }
    while (!queue.empty()) {
        const int32_t value = queue.top().first;  // not bound as a pair: the lambda below captures the cell
        const size_t cell = queue.top().second;
        queue.pop();
        if (value != bound[cell]) continue;  // settled by a better source meanwhile
        const int32_t next = lower ? value - 1 : value + 1;
        ForEachNeighbour(grid, cell, [&](size_t other) {
            if (lower ? next > bound[other] : next < bound[other]) {
                bound[other] = next;
                source[other] = source[cell];
                queue.emplace(next, other);
            }
        });
    }
}

}  // namespace

bool RelevelPinned(GridSize grid, std::vector<Cell>& cells, const std::vector<uint8_t>& pinned, long& changed,
                   PinConflict& conflict) {
    std::vector<int32_t> low, high;
    std::vector<size_t> lowSource, highSource;
    SpreadBound<true>(grid, cells, pinned, low, lowSource);
    // A pinned cell held below its own height by another is one end of a pair that cannot both stand.
    for (size_t c = 0; c < cells.size(); ++c) {
        if (pinned[c] && low[c] > cells[c].height) {
            conflict = PinConflict{std::min(c, lowSource[c]), std::max(c, lowSource[c])};
            return false;
        }
    }
    SpreadBound<false>(grid, cells, pinned, high, highSource);
    changed = 0;
    for (size_t c = 0; c < cells.size(); ++c) {
        if (pinned[c]) continue;
        const int32_t levelled = std::clamp<int32_t>(cells[c].height, low[c], high[c]);
        if (levelled != cells[c].height) {
            cells[c].height = int16_t(levelled);
            ++changed;
        }
    }
    return true;
}

std::string CellName(GridSize grid, size_t cell) {
    const GridPoint p = CellPoint(grid, cell);
    return std::to_string(p.x) + "," + std::to_string(p.y) + " (cell " + std::to_string(cell) + ")";
}

std::string CellName(GridSize grid, size_t cell, int height) {
    const GridPoint p = CellPoint(grid, cell);
    return std::to_string(p.x) + "," + std::to_string(p.y) + " (cell " + std::to_string(cell) + ", height " +
           std::to_string(height) + ")";
}

std::string PinConflictText(GridSize grid, const std::vector<Cell>& cells, const PinConflict& conflict) {
    const long steps = StepDistance(grid, conflict.cell, conflict.otherCell);
    return "the changed cells " + CellName(grid, conflict.cell, cells[conflict.cell].height) + " and " +
           CellName(grid, conflict.otherCell, cells[conflict.otherCell].height) + " are " + std::to_string(steps) +
           (steps == 1 ? " step" : " steps") + " apart, too close for heights " +
           std::to_string(std::abs(cells[conflict.cell].height - cells[conflict.otherCell].height)) +
           " levels apart";
}
