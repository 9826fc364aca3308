/*
 * Helpers for numeric level fields that chain together: levelStep gives a 1-2-5 step for a value,
 * levelDecimals turns it into a decimal count and roundToDecimals rounds to it. readLevelField
 * parses and clamps field text, and limitThreshold keeps a logic threshold within its range.
 */
#include "scope/level_field.h"

#include "util/ini_numbers.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>

namespace harvik::scope {
namespace {

constexpr double kSmallestStep = 1e-9;

} // namespace

double levelStep(double v, double fieldMin, double fieldMax) {
    const double magnitude = std::fabs(v);
    if (magnitude == 0) {
        const double span = fieldMax - fieldMin;
        return span > 0 ? span / 1000 : kSmallestStep;
    }
    if (magnitude <= kSmallestStep)
        return kSmallestStep;
    // Example: v = 0.045 gives decade 0.01 and mantissa 4.5, so the step is 0.2 * 0.01 = 0.002.
    const double decade = std::pow(10.0, std::floor(std::log10(magnitude)));
    const double mantissa = magnitude / decade;
    const double factor = mantissa < 2 ? 0.1 : mantissa < 5 ? 0.2 : 0.5;
    return factor * decade;
}

int levelDecimals(double step) {
    // Also returns 0 for NaN. The 1e-9 keeps a step of 0.1 at 1 decimal when log10 lands slightly
    // off; step 0.002 gives 3.
    if (!(step < 1))
        return 0;
    return std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

LevelValue readLevelField(std::string_view text, double fieldMin, double fieldMax) {
    // Blank text counts as the minimum and is valid; unparsable text also yields the minimum but
    // invalid.
    if (trimIniSpace(text).empty())
        return {fieldMin, true};
    const auto parsed = parseIniDouble(text);
    if (!parsed)
        return {fieldMin, false};
    const double clamped = std::clamp(*parsed, fieldMin, fieldMax);
    return {clamped, clamped == *parsed};
}

double limitThreshold(double threshold, double range) {
    const double r = std::fabs(range);
    const double v = std::clamp(threshold, -r, r);
    // Example with range 5: 7 becomes 5 and 0.04, under 0.05, becomes 0.
    return std::fabs(v) < r / 100 ? 0.0 : v;
}

double roundToDecimals(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return roundEven(value * scale) / scale;
}

} // namespace harvik::scope
