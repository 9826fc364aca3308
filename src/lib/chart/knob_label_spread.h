#pragma once
// Where the labels of a knob's labelled ticks go: each box first outside its tick, then spread so
// that no two boxes overlap and none leaves the control, each staying next to its tick.

#include "chart/knob_labels.h"

#include <vector>

namespace harvik::chart {

// The label boxes of the ticks marked in `major` (other entries get an empty box). widths and
// angles (radians) per entry, in list order. Positions are not rounded. A label for which the
// control has no free place beside its tick is taken off `major`: labels never lie on one
// another nor on the ticks, and each stays within 1.5 text heights of its tick's end.
std::vector<LabelBox> placeLabels(std::vector<bool>& major, const std::vector<double>& widths,
                                  const std::vector<double>& angles, const KnobGeometry& g);

// Which labels of a stored list are drawn: `boxes` as placed (the ticks not in `labelled` are
// ignored). The end labels are kept first, then the others in list order; a label lying on one
// already kept, or wider or taller than the control, is dropped. True for a dropped label.
std::vector<bool> droppedLabels(const std::vector<LabelBox>& boxes,
                                const std::vector<bool>& labelled, const KnobGeometry& g);

// A stored pixel position: rounded (ties to even) after adding 0.001.
int labelPixel(double position);

} // namespace harvik::chart
