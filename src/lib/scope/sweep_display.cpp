/*
 * Converts sweep codes into chart series and works out per-channel time shifts. sweepChannelSeries
 * applies the sample timing, the sensor line and the double-rate smoothing. sweepTimeShifts turns
 * the sensors' millisecond shifts into per-channel offsets in seconds.
 */
#include "scope/sweep_display.h"

#include "recordings/sweep.h"

#include <algorithm>
#include <cmath>

namespace harvik::scope {

ChannelSeries sweepChannelSeries(const OscAcqSettings& header,
                                 std::span<const std::uint8_t> samples, int channel,
                                 const std::optional<LinearConversion>& sensor) {
    ChannelSeries out;
    // A zero, negative or NaN rate gives an empty series with period 0.
    if (!(header.Rate > 0))
        return out;
    out.period = 1.0 / header.Rate;
    // For example, PreTrigger 100 at 1 MHz gives -0.0001 s, so the trigger lies at time 0.
    out.firstTime = -static_cast<double>(header.PreTrigger) / header.Rate;
    out.values = channelVolts(header, samples, channel);
    if (sensor)
        for (double& v : out.values)
            v = sensor->apply(v);
    // Smoothing runs on converted values, after the sensor line.
    if (header.DoubleRate != 0 && !out.values.empty()) {
        // The two converters alternate: neighbouring codes are averaged.
        for (std::size_t i = out.values.size() - 1; i > 0; --i)
            out.values[i] = (out.values[i - 1] + out.values[i]) / 2;
        // Continuing the example, the result is 3, 5, 3, 5. Series shorter than four keep their
        // first values.
        if (out.values.size() >= 4) {
            out.values[0] = out.values[2];
            out.values[1] = out.values[3];
        }
    }
    return out;
}

std::vector<std::optional<double>> sweepTimeShifts(std::span<const double> shiftsMs,
                                                   double period) {
    std::vector<double> shifts(shiftsMs.size());
    std::ranges::transform(shiftsMs, shifts.begin(), [period](double ms) {
        const double s = ms / 1000;
        // A shift of at most one period counts as none. Such a zero also stops "all positive" or
        // "all negative" below from holding.
        return std::fabs(s) > period ? s : 0.0;
    });
    const bool allPositive = std::ranges::all_of(shifts, [](double s) { return s > 0; });
    const bool allNegative = std::ranges::all_of(shifts, [](double s) { return s < 0; });
    if (!shifts.empty() && (allPositive || allNegative)) {
        // For example, with a period of 1 ms, shifts of 5 and 8 ms become 0 and 0.003 s.
        const double base = allPositive ? std::ranges::min(shifts) : std::ranges::max(shifts);
        for (double& s : shifts)
            s -= base;
    }
    std::vector<std::optional<double>> out(shifts.size());
    for (std::size_t i = 0; i < shifts.size(); ++i)
        if (std::fabs(shifts[i]) > period)
            out[i] = shifts[i];
    return out;
}

} // namespace harvik::scope
