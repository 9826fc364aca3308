#pragma once
// The step between the ruler's scale labels, chosen from the visible span of the scale.

#include "ruler/ruler_state.h"

namespace harvik::ruler {

// The label step for a visible span (difference of the angles or values at the visible ends of
// the strip, taken by magnitude): whole, half and quarter degrees down to arc seconds for
// rfDegree, 1, 2 and 5 times powers of ten for rfNorm. 0 for a span of 0.
double labelStep(RulerFormat format, double span);

// Doubles the step until labels one step apart are at least 1.5 label widths apart.
double fitLabelStep(double step, double pixelsPerUnit, double labelWidth);

} // namespace harvik::ruler
