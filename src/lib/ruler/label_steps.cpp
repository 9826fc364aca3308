/*
 * Picks the spacing of ruler labels from the visible span. Degree formats use a table of degree
 * steps, or arc-second steps below 2.25 degrees, and rfNorm uses a 1, 2, 5 decade series;
 * fitLabelStep then doubles a step until the labels have room.
 */
#include "ruler/label_steps.h"

#include <array>
#include <cmath>

namespace harvik::ruler {
namespace {

double degreeStep(double span) {
    constexpr double kLargest = 11520;
    constexpr std::array<double, 13> kThresholds = {11520, 5760, 2880, 1440, 720, 360, 180,
                                                    90,    45,   30,   12,   6,   3};
    constexpr std::array<double, 13> kSteps = {960, 480, 240, 120, 60,  30,  15,
                                               6,   3,   2,   1,   0.5, 0.25};
    double factor = 1;
    // Spans above 14400 are scaled down by thousands, and the step is scaled back up by the same
    // factor.
    while (span > 1.25 * kLargest) {
        span /= 1000;
        factor *= 1000;
    }
    // Example: span 100 fails 1.25 * 90 = 112.5 and passes 1.25 * 45 = 56.25, giving a step of 3.
    for (std::size_t i = 0; i < kThresholds.size(); ++i) {
        if (1.25 * kThresholds[i] <= span)
            return kSteps[i] * factor;
    }
    return 0.25 * factor;
}

// Spans below 2.25 degrees, in arc seconds.
double arcSecondStep(double span) {
    constexpr double kArcSeconds = 3600;
    constexpr std::array<double, 8> kCandidates = {3600, 1800, 600, 300, 60, 30, 10, 5};
    constexpr std::array<double, 4> kTests = {0.75, 2.0 / 3.0, 0.75, 0.6};
    const double seconds = kArcSeconds * span;
    for (std::size_t i = 0; i < kCandidates.size(); ++i) {
        if (kTests[i % kTests.size()] * kCandidates[i] <= seconds)
            return kCandidates[i] / 20 / kArcSeconds;
    }
    return 0.05 / kArcSeconds;
}

double normStep(double span) {
    constexpr std::array<double, 3> kDivisors = {2, 2.5, 2};
    constexpr int kDecades = 3;
    // Example: span 30 starts at x 100, fails at 75 and at 35 (the 0.7 test for 50), and passes at
    // 20, giving a step of 1.
    double x = std::pow(10.0, std::ceil(std::log10(span)));
    for (int i = 0; i <= 3 * kDecades; ++i) {
        const bool isFive = i % 3 == 1; // 10, 5, 2, 1 times powers of ten
        if ((isFive ? 0.7 : 0.75) * x <= span)
            break;
        x /= kDivisors[i % kDivisors.size()];
    }
    return x / 20;
}

} // namespace

double labelStep(RulerFormat format, double span) {
    span = std::abs(span);
    if (!(span > 0) || !std::isfinite(span))
        return 0;
    if (format == RulerFormat::rfNorm)
        return normStep(span);
    return span >= 2.25 ? degreeStep(span) : arcSecondStep(span);
}

double fitLabelStep(double step, double pixelsPerUnit, double labelWidth) {
    pixelsPerUnit = std::abs(pixelsPerUnit);
    if (!(step > 0) || !(pixelsPerUnit > 0))
        return step;
    // Example: step 1 at 10 pixels per unit with 40-pixel labels doubles to 8, the first step
    // giving 60 pixels or more.
    while (step * pixelsPerUnit < 1.5 * labelWidth)
        step *= 2;
    return step;
}

} // namespace harvik::ruler
