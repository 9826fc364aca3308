/*
 * Chooses the spacing of the scale labels and formats their text. labelStep picks one of three
 * step tables by format and span: degrees, arc seconds for spans below 2.25 degrees, or a decade
 * ladder for plain numbers. fitLabelStep then widens the chosen step until labels fit in pixels.
 * Degree labels keep the minutes and seconds from formatDegreeLabel and rewrite its whole-degree
 * part; norm labels use an engineering prefix.
 */
#include "ruler/scale_labels.h"

#include "util/eng_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace harvik::ruler {
namespace {

// Spans beyond 1.25 × 11520 are divided by 1000 until they fit, and the step is scaled back by the
// same factor. The first threshold with 1.25 × threshold ≤ span selects its step. Example: span
// 1000 passes at 720 (900 ≤ 1000) and gives 60; span 800 passes only at 360 (450 ≤ 800) and gives
// 30.
double degreeStep(double span) {
    constexpr double kLargest = 11520;
    constexpr std::array<double, 13> kThresholds = {11520, 5760, 2880, 1440, 720, 360, 180,
                                                    90,    45,   30,   12,   6,   3};
    constexpr std::array<double, 13> kSteps = {960, 480, 240, 120, 60,  30,  15,
                                               6,   3,   2,   1,   0.5, 0.25};
    double factor = 1;
    while (span > 1.25 * kLargest) {
        span /= 1000;
        factor *= 1000;
    }
    for (std::size_t i = 0; i < kThresholds.size(); ++i) {
        if (1.25 * kThresholds[i] <= span)
            return kSteps[i] * factor;
    }
    return 0.25 * factor;
}

// Spans below 2.25 degrees, in arc seconds.
double arcSecondStep(double span) {
    // The span is converted to arc seconds, and the four test factors are reused in turn. The
    // first candidate whose factor times its value fits gives the step: that candidate divided by
    // 20, converted back to degrees. Example: 1° = 3600 s passes at once (2700 ≤ 3600), giving 180
    // s = 0.05°; 0.1° = 360 s first passes at 300 (180 ≤ 360), giving 15 s.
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

// The search starts at the power of ten at or above the span and steps down through 10, 5, 2, 1
// times a decade (dividing by 2, 2.5, 2). It stops once 0.75 × x (0.7 × x for the fives) fits in
// the span, within at most ten reductions, and returns x / 20. Example: span 90 with x = 100 gives
// 75 ≤ 90, so the step is 5.
double normStep(double span) {
    constexpr std::array<double, 3> kDivisors = {2, 2.5, 2};
    constexpr int kDecades = 3;
    double x = std::pow(10.0, std::ceil(std::log10(span)));
    for (int i = 0; i <= 3 * kDecades; ++i) {
        const bool isFive = i % 3 == 1; // 10, 5, 2, 1 times powers of ten
        if ((isFive ? 0.7 : 0.75) * x <= span)
            break;
        x /= kDivisors[i % kDivisors.size()];
    }
    return x / 20;
}

// Whole degrees; from 3600 on with a thousands prefix and at most three decimals.
std::string wholeDegreesText(long long degrees) {
    // The value is divided by 1000 at least once, and again while it stays at 1000 or above, up to
    // kEngPowerMax. Example: 7200 becomes 7.2 with the prefix for power 1.
    constexpr long long kPrefixFrom = 3600;
    if (degrees < kPrefixFrom)
        return std::to_string(degrees);
    double value = static_cast<double>(degrees);
    int power = 0;
    do {
        value /= 1000;
        ++power;
    } while (value >= 1000 && power < kEngPowerMax);
    return formatGrouped(value, 3) + std::string(engPrefix(power));
}

} // namespace

// The magnitude is formatted, so the sign is added separately. The text is split at the first
// degree sign: the whole degrees before it are parsed with stoll and rebuilt through
// wholeDegreesText only when largestVisible is at least 1, while the minutes and seconds after it
// are kept as formatted.
std::string degreeLabelText(double degrees, double span, double largestVisible) {
    if (std::isnan(degrees))
        return "-";
    constexpr double kArcSecond = 1.0 / 3600;
    const double angle = std::abs(degrees);
    if (angle < kArcSecond)
        return "0°";
    // The axis labels' text gives the carried whole degrees and the minutes and seconds.
    constexpr std::string_view kDegreeSign = "°";
    const std::string full = formatDegreeLabel(angle, 0, std::abs(span));
    const std::size_t sign = full.find(kDegreeSign);
    std::string text = degrees < 0 ? "-" : "";
    if (std::abs(largestVisible) >= 1)
        text += wholeDegreesText(std::stoll(full.substr(0, sign))) + std::string(kDegreeSign);
    return text + full.substr(sign + kDegreeSign.size());
}

// The prefix power is floor(log10|value| / 3), clamped to the supported prefixes. Example: 15300
// has log10 ≈ 4.18, so the power is 1 and the mantissa 15.3. Magnitudes below 1e-15 are printed as
// 0 with power 0.
std::string normLabelText(double value, std::string_view dimension) {
    constexpr double kZeroBelow = 1e-15;
    int power = 0;
    if (std::abs(value) >= kZeroBelow) {
        power = static_cast<int>(std::floor(std::log10(std::abs(value)) / 3));
        power = std::clamp(power, kEngPowerMin, kEngPowerMax);
    } else {
        value = 0;
    }
    const double mantissa = value / std::pow(1000.0, power);
    return formatGrouped(mantissa, 1) + " " + std::string(engPrefix(power)) +
           std::string(dimension);
}

// A zero, NaN or infinite span gives 0. Degree spans of 2.25 and above use the degree table;
// smaller ones use arc seconds.
double labelStep(RulerFormat format, double span) {
    span = std::abs(span);
    if (!(span > 0) || !std::isfinite(span))
        return 0;
    if (format == RulerFormat::rfNorm)
        return normStep(span);
    return span >= 2.25 ? degreeStep(span) : arcSecondStep(span);
}

// A non-positive step or scale is returned unchanged, which also keeps the loop from running
// forever. Example: step 30 at 2 px per unit with 100 px labels grows to 60 (120 < 150), then to
// 120 (240 ≥ 150).
double fitLabelStep(double step, double pixelsPerUnit, double labelWidth) {
    pixelsPerUnit = std::abs(pixelsPerUnit);
    if (!(step > 0) || !(pixelsPerUnit > 0))
        return step;
    while (step * pixelsPerUnit < 1.5 * labelWidth)
        step *= 2;
    return step;
}

} // namespace harvik::ruler
