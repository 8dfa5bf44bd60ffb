#include "maptool/steep_slopes.h"

#include <cstdlib>

namespace {

constexpr int directionCount = 8;

}  // namespace

long ForEachSteepSlope(const ParsedMap& map, const std::function<void(const SteepSlope&)>& found) {
    const long w = map.width;
    const long h = map.height;
    if (w == 0 || map.cells.size() != size_t(w) * size_t(h / 2)) return 0;

    // The editor's neighbour steps, taken from its own rule.
    int dx[directionCount];
    int dy[directionCount];
    for (int d = 0; d < directionCount; ++d) {
        const CellPos step = NeighbourPos(CellPos{0, 0}, uint16_t(d));
        dx[d] = step.x;
        dy[d] = step.y;
    }

    long count = 0;
    for (size_t index = 0; index < map.cells.size(); ++index) {
        const long x = long(index % size_t(w));
        const long y = 2 * long(index / size_t(w)) + (x & 1);
        const int16_t height = map.cells[index].height;
        // On maps two or four columns wide two directions can reach the same
        // cell; each pair is reported once.
        size_t seen[directionCount];
        int seenCount = 0;
        for (int d = 0; d < directionCount; ++d) {
            const long ny = y + dy[d];
            if (ny < 0 || ny >= h) continue;
            long nx = (x + dx[d]) % w;
            if (nx < 0) nx += w;
            const size_t other = size_t(nx) + size_t(w) * size_t(ny / 2);
            if (other <= index) continue;  // itself, or counted from the other end
            bool repeated = false;
            for (int s = 0; s < seenCount; ++s) repeated = repeated || seen[s] == other;
            if (repeated) continue;
            seen[seenCount++] = other;
            const int16_t otherHeight = map.cells[other].height;
            if (std::abs(int(height) - int(otherHeight)) <= 1) continue;
            ++count;
            found(SteepSlope{int(x), int(y), index, height, int(nx), int(ny), other, otherHeight});
        }
    }
    return count;
}
