// SPDX-License-Identifier: MIT
#include "analysis/round_distance.h"

namespace {

// Distances pending are at most this far past the one being handled.
constexpr size_t bucketCount = 8;

}  // namespace

void RoundDistanceFrom(GridSize grid, const std::vector<size_t>& sources, const std::vector<uint8_t>& passable,
                       std::vector<int32_t>& distance, std::vector<int32_t>* nearest) {
    // -1 marks a cell not yet reached. It stays -1 for cells no source can reach.
    const size_t count = size_t(grid.width) * (grid.height / 2);
    distance.assign(count, -1);
    if (nearest != nullptr) nearest->assign(count, -1);
    // Dial's walk: the costs are small whole numbers, so buckets by distance
    // stand in for a priority queue.
    std::vector<uint32_t> buckets[bucketCount];
    size_t pending = 0;
    for (size_t s = 0; s < sources.size(); ++s) {
        // A repeated source is queued once, and `nearest` keeps its first index.
        if (distance[sources[s]] == 0) continue;
        distance[sources[s]] = 0;
        if (nearest != nullptr) (*nearest)[sources[s]] = int32_t(s);
        buckets[0].push_back(uint32_t(sources[s]));
        ++pending;
    }
    const bool everywhere = passable.empty();
    // current advances through the empty buckets as well, and the walk ends when no queued entry
    // is left.
    for (int32_t current = 0; pending > 0; ++current) {
        // Steps cost 5 or 7 and there are 8 buckets, so a new cost never lands in the bucket being
        // read. For example, current 3 pushes 8 and 10 into buckets 0 and 2.
        std::vector<uint32_t>& bucket = buckets[size_t(current) % bucketCount];
        for (size_t i = 0; i < bucket.size(); ++i) {
            --pending;
            const size_t cell = bucket[i];
            // A stale entry, left after its cell got a lower distance. It still counts off
            // `pending`.
            if (distance[cell] != current) continue;
            ForEachNeighbour(grid, cell, [&](size_t next) {
                if (!everywhere && passable[next] == 0) return;
                const int32_t cost = current + RoundStepBetween(cell, next);
                // An equal cost keeps the earlier path and its source.
                if (distance[next] >= 0 && distance[next] <= cost) return;
                distance[next] = cost;
                if (nearest != nullptr) (*nearest)[next] = (*nearest)[cell];
                buckets[size_t(cost) % bucketCount].push_back(uint32_t(next));
                ++pending;
            });
        }
        bucket.clear();
    }
}
