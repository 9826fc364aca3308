#pragma once
// The feature finders of the typed signals of the cylinder comparison: each finds one feature
// per cylinder event (a pressure rise, an injector opening, a compression trough, a rail dip, a
// spark) with the raw values its parameters are made from. Sample positions are indices into
// the analysed range.

#include "analysis/comparison_types.h"
#include "util/result.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace harvik::analysis {

struct CmpFeature {
    double position = 0;
    // Intake: none. Injectors: open samples. Exhaust: pulse area. Battery: trough depth.
    // Rail: dip samples. Primary: burn samples.
    double a = 0;
    // Exhaust: 1 for a misfire. Rail: dip area. Primary: dwell samples.
    double b = 0;
};

// The features of a typed signal (not Any); the type's message when none are found.
Result<std::vector<CmpFeature>> findCmpFeatures(CmpSignal type, std::span<const double> x,
                                                double fs, std::size_t cylinders);

// The type's message when its finder finds nothing usable (battery: the advice text).
std::string_view noFeaturesText(CmpSignal type);

// Keeps the features up to the first interval outside [0.66 g, 1.33 g], g being the mean of
// the first `cylinders` intervals and then the running mean of the last `cylinders`.
void cutIrregular(std::vector<CmpFeature>& features, std::size_t cylinders);

// The battery level: the mean of the first run of at least fs × 0.005 samples in
// (12.5 V, 16 V) whose samples all lie within ±5 % of its mean.
std::optional<double> batteryLevel(std::span<const double> x, double fs);

// The mean of the w samples centred on each sample (fewer at the ends).
std::vector<double> centredMean(std::span<const double> x, std::size_t w);

} // namespace harvik::analysis
