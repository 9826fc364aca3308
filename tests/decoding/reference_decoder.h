#pragma once
// A slow decoder that walks the whole stream pair by pair from its start, the way the stream is
// described, with no shortcuts: the fast decoder's ranges must equal slices of its output.
// Codes are kept raw here (the coefficients are applied by the caller's header), so a test can
// compare values computed with the same header.

#include "recordings/stream_acq_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace harvik::testing {

struct ReferenceDecode {
    std::vector<double> values; // position-major, total per position
    std::vector<std::uint8_t> lStates;
};

// Samples whose every value, low bits included, lies inside the bytes.
inline std::uint64_t completeSamples(unsigned n, std::uint64_t bytes) {
    std::uint64_t samples = 0;
    while (true) {
        const std::uint64_t lastValue = (samples + 1) * n - 1;
        const std::uint64_t lastPair = lastValue / 2;
        if (3 * lastPair + 4 >= bytes)
            return samples;
        ++samples;
    }
}

inline ReferenceDecode referenceDecode(const std::vector<std::uint8_t>& s,
                                       const StreamAcqSettings& h, std::uint64_t total) {
    const unsigned n = h.ActiveCount;
    const bool analogue = (h.LogicWord & 2) != 0;
    const unsigned g = h.LogicWord >> 8;
    const int phase = (h.LogicWord >> 2) & 0x3F;
    const auto threshold = static_cast<unsigned>(std::max(1.0, std::nearbyint(n / 4.0)));
    ReferenceDecode out{std::vector<double>(n * total), std::vector<std::uint8_t>(total)};
    if (total == 0)
        return out;

    struct Previous {
        int code = 0;
        bool full = false;
    };
    Previous previous[2][8] = {};
    int countdown = 0;
    if (analogue)
        countdown = static_cast<int>(g) - ((0 - phase) % static_cast<int>(g) + g) % g;
    std::int64_t lastWritten = -1;
    std::uint8_t lastL = 0;
    unsigned count = 0;
    std::uint64_t i = 0;
    unsigned m = 0;
    for (std::uint64_t pos = 0; i < total; pos += 3) {
        bool coarse = false;
        int codes[2] = {s[pos] * 256 + (s[pos + 4] & 0x0F) * 16,
                        (s[pos + 2] * 256 + s[pos + 4]) & 0xFFE0};
        if (analogue) {
            codes[1] = (s[pos + 2] * 256 + s[pos + 4]) & 0xFFF0;
            if (--countdown == 0) {
                countdown = static_cast<int>(g);
                coarse = true;
                codes[0] = s[pos] * 256;
                codes[1] = s[pos + 2] * 256;
                lastL = s[pos + 4];
                for (std::int64_t j = std::min<std::int64_t>(lastWritten + 1, i);
                     j <= static_cast<std::int64_t>(i); ++j)
                    out.lStates[j] = lastL;
                lastWritten = static_cast<std::int64_t>(i);
            }
        } else {
            count += (s[pos + 4] & 0x10) != 0;
        }
        for (int path = 0; path < 2 && i < total; ++path) {
            int code = codes[path];
            const Previous earlier = previous[path][m];
            previous[path][m] = {code, !coarse};
            if (coarse && earlier.full && std::abs(code - earlier.code) <= 512)
                code = earlier.code;
            const double gain = path == 0 ? h.Gain1[m] : h.Gain2[m];
            const double offset = path == 0 ? h.Offset1[m] : h.Offset2[m];
            out.values[m * total + i] = code * gain + offset;
            if (++m == n) {
                m = 0;
                if (!analogue) {
                    out.lStates[i] = count >= threshold;
                    if (n > 1 || path == 1)
                        count = 0;
                }
                ++i;
            }
        }
    }
    if (analogue)
        for (std::uint64_t j = static_cast<std::uint64_t>(lastWritten + 1); j < total; ++j)
            out.lStates[j] = lastL;
    return out;
}

} // namespace harvik::testing
