#pragma once
// The teeth of the crank sensor's ring: every tooth centre of an inductive (smooth) or Hall
// (square) signal, found by pairing a positive with a following negative half-wave against
// levels taken from the signal's own statistics and adapted after every tooth.

#include "analysis/work_progress.h"
#include "util/result.h"

#include <span>
#include <vector>

namespace harvik::analysis {

struct ToothLevels {
    double mean = 0;
    double noiseLow = 0, noiseHigh = 0; // the noise band around the mean
    double low20 = 0, high20 = 0;       // 20 % levels: a half-wave starts beyond them
    double low30 = 0, high30 = 0;       // 30 % levels: a half-wave's mean must lie beyond them
    bool square = false;                // Hall sensor: few samples between the 20 % levels
};

ToothLevels toothLevels(std::span<const double> x);

// Tooth centres in samples from the first of x (fractional), in time order. Fails with the
// no-tooth text when there is none, and as cancelled when a stop is requested. Adds x.size()
// to the progress.
Result<std::vector<double>> detectTeeth(std::span<const double> x, double fs,
                                        WorkProgress& progress);

} // namespace harvik::analysis
