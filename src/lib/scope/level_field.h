#pragma once
// Number fields with a 1-2-5 step: the differential trigger level and the logic threshold.

#include <string_view>

namespace harvik::scope {

// Step for value v in a field spanning fieldMin ... fieldMax: 0.1 for 1 <= |v| < 2, 0.2 below 5,
// 0.5 below 10, scaled by powers of ten; v = 0 takes a thousandth of the span (1e-9 for an
// empty span), and a magnitude at or below 1e-9 takes 1e-9.
double levelStep(double v, double fieldMin, double fieldMax);

// Decimals shown for a step: 0 for a step of 1 or more, else min(6, ceil(-log10(step))).
int levelDecimals(double step);

// A field's text: parsed (decimal comma or point) and clamped; `valid` is false for text that
// does not parse or lies outside the limits. An empty text is the minimum.
struct LevelValue {
    double value = 0;
    bool valid = true;
};
LevelValue readLevelField(std::string_view text, double fieldMin, double fieldMax);

// The logic threshold within -range ... +range; a magnitude below range / 100 becomes 0.
double limitThreshold(double threshold, double range);

// value rounded to the given number of decimals (ties to even).
double roundToDecimals(double value, int decimals);

} // namespace harvik::scope
