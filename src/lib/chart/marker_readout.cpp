/*
 * Turns two marker times into the readout's numbers and texts: markerInterval does the arithmetic,
 * and markerReadout formats its results with the axis' TimeAxisFormat.
 */
#include "chart/marker_readout.h"

#include "util/eng_format.h"
#include "util/rounding.h"

#include <cmath>

namespace harvik::chart {
namespace {
constexpr double kShortestInterval = 1e-6;
constexpr double kLongestFrequencyInterval = 10;
constexpr double kLowestRpm = 10;
constexpr double kHighestRpm = 10000;
} // namespace

MarkerInterval markerInterval(double t1, double t2, int angle) {
    MarkerInterval out{t1, t2, t2 - t1, std::nullopt, std::nullopt};
    const double span = std::fabs(out.Dt);
    if (span >= kShortestInterval && span <= kLongestFrequencyInterval)
        out.Frequency = 1 / span;
    if (angle > 0 && span > kShortestInterval) {
        // Seconds per crankshaft turn are span x 360 / angle, and 60 over that gives revolutions a
        // minute: 40 ms at 720° is 0.02 s a turn, which is 3000 rpm. The range test applies to the
        // rounded speed.
        const double rpm = roundEven(60 / (span * 360 / angle));
        if (rpm >= kLowestRpm && rpm <= kHighestRpm)
            out.Rpm = rpm;
    }
    return out;
}

MarkerReadout markerReadout(double t1, double t2, const TimeAxisFormat& format, bool equivalentBand,
                            int angle) {
    const MarkerInterval interval = markerInterval(t1, t2, angle);
    MarkerReadout out;
    const auto timeText = [&](double t) {
        return formatTimeLabel(t, format.Exponent, format.Decimals, format.Unit,
                               format.DecimalSeparator, format.GroupSeparator);
    };
    out.T1 = timeText(t1);
    out.T2 = timeText(t2);
    out.T = formatEngQuantity(interval.Dt, format.Unit, format.DecimalSeparator);
    out.F = interval.Frequency
                ? formatEngQuantity(*interval.Frequency, "Гц", format.DecimalSeparator)
                : "-";
    if (equivalentBand)
        out.Rpm =
            interval.Rpm ? std::to_string(static_cast<long long>(*interval.Rpm)) + " об/мин" : "-";
    return out;
}

} // namespace harvik::chart
