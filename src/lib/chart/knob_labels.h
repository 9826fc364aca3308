#pragma once
// Which ticks of an automatic knob list carry labels, and where the labels go round the scale.

#include "chart/knob_list.h"

#include <string>
#include <vector>

namespace harvik::chart {

struct KnobGeometry {
    double Cx = 45;
    double Cy = 35;
    double ScaleRadius = 21; // ring diameter / 2 + ticks space
    double TicksLength = 5;
    double TextHeight = 8;  // H: character height less internal leading
    double StartAngle = 50; // degrees
    double EndAngle = 310;
    double Width = 90; // the control
    double Height = 65;
};

struct LabelBox {
    double X = 0; // top-left
    double Y = 0;
    double W = 0;
    double H = 0;
};

// The label box of a tick at angle θ (radians), first placed outside the tick's end along θ.
LabelBox initialLabelBox(double theta, double width, const KnobGeometry& g);

// L: the labels' vertical room round the scale over 1.2 H.
double labelCapacity(const KnobGeometry& g);

// The labelled ticks (Major) of an automatic list. labels, widths and angles (radians) per
// entry; `decimalSeparator` tells labels with a fraction.
std::vector<bool> chooseLabelledTicks(const AutoList& list, const std::vector<std::string>& labels,
                                      const std::vector<double>& widths,
                                      const std::vector<double>& angles, const KnobGeometry& g,
                                      bool clip, char decimalSeparator);

} // namespace harvik::chart
