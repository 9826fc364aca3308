/*
 * Converts the analysis's fixed durations into sample counts for one sample rate and one set of
 * settings, so that every later stage reads the same lengths from the returned WindowLengths.
 */
#include "analysis/window_lengths.h"

#include "util/rounding.h"

#include <algorithm>

namespace harvik::analysis {

WindowLengths windowLengths(double fs, const SecControlPrm& prm, const SecOptions& options) {
    WindowLengths w;
    // Counts are rounded by roundEvenToInt and never drop below one sample; e.g. at 125000 Hz, 0.2
    // ms gives 25 samples and 1 ms gives 125.
    const auto samples = [fs](double seconds) {
        return std::max<std::int64_t>(1, roundEvenToInt(fs * seconds));
    };
    w.fs = fs;
    w.general = prm.Mode == SecMode::General;
    // A cylinder count below one is taken as one, so the per-cylinder divisions below never divide
    // by zero or a negative.
    w.cylinders = std::max<int>(1, prm.CylinderCount);
    const double perCylinder = w.general ? w.cylinders : 1.0;
    w.n1 = samples(0.001);
    w.n2 = samples(0.0002);
    w.n3 = samples(0.0005);
    w.n3Half = w.n3 / 2;
    w.peakHalf = samples(0.00015);
    w.merge = samples(0.0002);
    w.reach = samples(0.0035);
    w.burnEndMin = fs * 0.00004;
    w.burnEndMax = fs * 0.0005;
    w.dwellMin = fs * 0.00002;
    w.dwellMax = fs * 0.0001;
    // In general mode these times are divided by the cylinder count; e.g. with four cylinders
    // initialPeriod's 0.15 s becomes 0.0375 s, 4687.5 samples at 125000 Hz.
    w.shortestInterval = fs * 0.0342857142857 / perCylinder;
    w.initialPeriod = fs * 0.15 / perCylinder;
    w.closePair = fs * 0.099 / perCylinder;
    w.ratioLow = w.general ? 0.75 : 0.66;
    w.ratioHigh = 1.33;
    w.degreesPerEvent = w.general ? 360.0 / w.cylinders : 360.0;
    w.timeAbsence = roundEvenToInt(options.TimeAbsence * fs);
    w.timePresence = roundEvenToInt(options.TimePresence * fs);
    w.timeContShow = roundEvenToInt(options.TimeContShow * fs);
    return w;
}

} // namespace harvik::analysis
