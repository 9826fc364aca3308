#pragma once
// The column query shared by the pyramid in memory and the pyramid stored in a file: which
// level a query reads, and how the columns take that level's entries and its tail.

#include "decoding/minmax_overview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

namespace harvik::overview_detail {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr double kFloatMax = std::numeric_limits<float>::max();

// The largest float not above v, and the smallest not below.
inline float floatBelow(double v) {
    if (v > kFloatMax)
        return std::numeric_limits<float>::max();
    if (v < -kFloatMax)
        return -std::numeric_limits<float>::infinity();
    const float f = static_cast<float>(v);
    return f > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

inline float floatAbove(double v) {
    if (v < -kFloatMax)
        return std::numeric_limits<float>::lowest();
    if (v > kFloatMax)
        return std::numeric_limits<float>::infinity();
    const float f = static_cast<float>(v);
    return f < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

// A running minimum and maximum.
struct Range {
    double min = kInfinity;
    double max = -kInfinity;

    void add(double lo, double hi) {
        min = std::min(min, lo);
        max = std::max(max, hi);
    }
};

// The level a query of k columns over span samples reads: the coarsest whose entries are no
// wider than the narrowest column; nothing when a column is narrower than a level-0 entry.
inline std::optional<unsigned> queryLevel(std::uint64_t span, std::uint64_t k) {
    const std::uint64_t narrowest = span / k;
    if (narrowest < kOverviewFirstLevel)
        return std::nullopt;
    unsigned level = 0;
    while (level + 1 < kOverviewLevels && OverviewReader::entrySamples(level + 1) <= narrowest)
        ++level;
    return level;
}

// One level as the query reads it: `samples` covered, `complete` whole entries of `width`
// samples, and the samples after them as one piece.
struct LevelView {
    std::uint64_t samples = 0;
    std::uint64_t width = 0;
    std::uint64_t complete = 0;
    Range tail;
};

// Fills the columns of [first, last) from one level; entryAt(e) gives entry e as a Range.
template <class EntryAt>
void fillColumns(const LevelView& level, std::uint64_t first, std::uint64_t last, EntryAt entryAt,
                 std::span<MinMax> out) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const std::uint64_t span = last - first;
    const std::uint64_t k = out.size();
    for (std::uint64_t i = 0; i < k; ++i) {
        // Column i of [0, span) split into k starts at span x i / k (without overflow).
        const std::uint64_t c0 =
            first + static_cast<std::uint64_t>(static_cast<unsigned __int128>(span) * i / k);
        const std::uint64_t c1 =
            first + static_cast<std::uint64_t>(static_cast<unsigned __int128>(span) * (i + 1) / k);
        if (c0 >= level.samples) {
            out[i] = {kNaN, kNaN};
            continue;
        }
        const std::uint64_t e0 = c0 / level.width;
        const std::uint64_t e1 = (std::min(c1, level.samples) - 1) / level.width;
        Range a;
        for (std::uint64_t e = e0; e <= e1 && e < level.complete; ++e) {
            const Range entry = entryAt(e);
            a.add(entry.min, entry.max);
        }
        if (e1 >= level.complete)
            a.add(level.tail.min, level.tail.max);
        out[i] = {floatBelow(a.min), floatAbove(a.max)};
    }
}

} // namespace harvik::overview_detail
