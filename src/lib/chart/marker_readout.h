#pragma once
// The readouts of the oscilloscope's marker group: the two times, their difference, the
// equivalent frequency and the equivalent crankshaft speed.

#include <string>

namespace harvik::chart {

struct TimeAxisFormat {
    int Exponent = 0; // power of ten of the axis' prefix, a multiple of 3
    int Decimals = 3;
    std::string Unit = "с";
    char DecimalSeparator = '.';
    char GroupSeparator = 0;
};

struct MarkerReadout {
    std::string T1;
    std::string T2;
    std::string T;
    std::string F;
    std::string Rpm; // empty when the speed is not shown
};

inline constexpr int kDefaultEquivRpmAngle = 720;

// t1, t2 in seconds; `angle` the crankshaft angle the interval stands for (an angle of 0, or a
// speed outside 10 ... 10 000, shows "-").
MarkerReadout markerReadout(double t1, double t2, const TimeAxisFormat& format, bool equivalentBand,
                            int angle);

} // namespace harvik::chart
