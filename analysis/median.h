// SPDX-License-Identifier: MIT
// The median of whole numbers, kept whole: twice the median is the middle
// value doubled, or the sum of the middle two of an even count.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Needs at least one value.
inline int64_t TwiceMedian(std::vector<int64_t> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? 2 * values[middle] : values[middle - 1] + values[middle];
}
