#pragma once
// The readouts of the oscilloscope's marker group: the two times, their difference, the
// equivalent frequency and the equivalent crankshaft speed.

#include <optional>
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

// The numbers behind the readouts: the two times, their difference T2 - T1 and the equivalent
// frequency 1 / |T| (none outside 1 us ... 10 s) and crankshaft speed for `angle` degrees
// (none for an angle of 0, |T| of 1 us or less, or a speed outside 10 ... 10 000 rpm).
struct MarkerInterval {
    double T1 = 0;
    double T2 = 0;
    double Dt = 0;
    std::optional<double> Frequency;
    std::optional<double> Rpm;
};
MarkerInterval markerInterval(double t1, double t2, int angle);

// t1, t2 in seconds; `angle` the crankshaft angle the interval stands for (an angle of 0, or a
// speed outside 10 ... 10 000, shows "-").
MarkerReadout markerReadout(double t1, double t2, const TimeAxisFormat& format, bool equivalentBand,
                            int angle);

} // namespace harvik::chart
