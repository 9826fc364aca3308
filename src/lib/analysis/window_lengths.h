#pragma once
// Every window length and time of the analysis, in samples, derived once from the sample rate
// and the settings.

#include "analysis/sec_settings.h"

#include <cstdint>

namespace harvik::analysis {

struct WindowLengths {
    double fs = 0;
    std::int64_t n1 = 0;       // long window, 1 ms
    std::int64_t n2 = 0;       // short window, 0.2 ms
    std::int64_t n3 = 0;       // centred window of the filtered signal, 0.5 ms
    std::int64_t n3Half = 0;   // n3 / 2
    std::int64_t peakHalf = 0; // breakdown peak search half-width, 0.15 ms
    std::int64_t merge = 0;    // candidates closer than this merge, 0.2 ms
    std::int64_t reach = 0;    // feature reach, 3.5 ms
    double burnEndMin = 0;     // burn-end run length bounds
    double burnEndMax = 0;
    double dwellMin = 0; // dwell-start run length bounds
    double dwellMax = 0;
    double shortestInterval = 0; // two revolutions at 3500 rpm (per cylinder in general mode)
    double initialPeriod = 0;    // P at the start and after a loss outside general mode
    double closePair = 0;        // period finding: kept candidates closer than this
    double ratioLow = 0, ratioHigh = 0; // interval ratio window
    double degreesPerEvent = 0;
    int cylinders = 4;
    bool general = true;
    std::int64_t timeAbsence = 0, timePresence = 0, timeContShow = 0; // contiguous mode
};

WindowLengths windowLengths(double fs, const SecControlPrm& prm, const SecOptions& options);

} // namespace harvik::analysis
