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

MarkerReadout markerReadout(double t1, double t2, const TimeAxisFormat& format, bool equivalentBand,
                            int angle) {
    MarkerReadout out;
    const auto timeText = [&](double t) {
        return formatTimeLabel(t, format.Exponent, format.Decimals, format.Unit,
                               format.DecimalSeparator, format.GroupSeparator);
    };
    out.T1 = timeText(t1);
    out.T2 = timeText(t2);
    const double t = t2 - t1;
    const double span = std::fabs(t);
    out.T = formatEngQuantity(t, format.Unit, format.DecimalSeparator);
    out.F = "-";
    if (span >= kShortestInterval && span <= kLongestFrequencyInterval)
        out.F = formatEngQuantity(1 / span, "Гц", format.DecimalSeparator);
    if (equivalentBand) {
        out.Rpm = "-";
        if (angle > 0 && span > kShortestInterval) {
            const double rpm = roundEven(60 / (span * 360 / angle));
            if (rpm >= kLowestRpm && rpm <= kHighestRpm) {
                out.Rpm = std::to_string(static_cast<long long>(rpm));
                out.Rpm += " об/мин";
            }
        }
    }
    return out;
}

} // namespace harvik::chart
