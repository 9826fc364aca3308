#pragma once
// The ruler's scale labels: the step between them, chosen from the visible span of the scale,
// and their texts.

#include "ruler/ruler_state.h"

#include <string>
#include <string_view>

namespace harvik::ruler {

// The label step for a visible span (difference of the angles or values at the visible ends of
// the strip, taken by magnitude): whole, half and quarter degrees down to arc seconds for
// rfDegree, 1, 2 and 5 times powers of ten for rfNorm. 0 for a span of 0.
double labelStep(RulerFormat format, double span);

// Doubles the step until labels one step apart are at least 1.5 label widths apart.
double fitLabelStep(double step, double pixelsPerUnit, double labelWidth);

// A degree label: "-" for NaN, "0°" below one arc second; else the sign, the whole degrees and
// "°" (while the larger magnitude of the visible angles is at least 1; from 3600 on divided by
// 1000 per prefix step, three decimals at most, and the prefix), then the minutes while the
// visible span is below 15 degrees and the seconds while it is below 0.25, two digits each.
std::string degreeLabelText(double degrees, double span, double largestVisible);

// A plain-number label: the value with the SI prefix that leaves 1 ... 999 before the point, at
// most one decimal, a space, the prefix and the dimension.
std::string normLabelText(double value, std::string_view dimension);

} // namespace harvik::ruler
