#pragma once
// The crank sensor's toothed ring: how many teeth a revolution holds, the angle of every tooth
// (calibrated on a uniform slow-down of the engine, else nominal), the widths of the tooth
// intervals in pitches and the ring's text ("60-2").

#include "util/result.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace harvik::analysis {

struct CrankRing {
    int teeth = 0;                 // present teeth per revolution
    std::size_t firstInterval = 0; // the tooth interval holding the first mark
    std::vector<double> angles;    // teeth + 1 angles in degrees from the first interval's
                                   // tooth, the last one 360 after the first
    std::vector<int> gaps;         // per tooth interval, its width in pitches
    std::string text;              // pitches per revolution, then "-" and each gap's missing
    bool calibrated = false;       // false: no uniform slow-down, the nominal angles
};

// teeth and marks in samples (time order, the marks within the teeth), fs in samples per
// second. Fails with the unknown-ring text when no pitch is found.
Result<CrankRing> calibrateRing(std::span<const double> teeth, std::span<const double> marks,
                                double fs);

} // namespace harvik::analysis
