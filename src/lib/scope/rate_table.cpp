/*
 * Maps the 43 table rates to labels, hints and the highest rate the device allows for a mode and
 * an analogue channel count. rateLimit divides a top rate by slotCount, or by the channel count in
 * recorder mode. highestRateIndex turns that limit into a table index. allowedRate snaps a wanted
 * rate to the nearest table entry and then caps it at that index. rateLabel and rateHint format
 * entries through the number_text helpers, and samplePeriod rounds a rate's period down to whole
 * device clock ticks.
 */
#include "scope/rate_table.h"

#include "scope/number_text.h"

#include <algorithm>
#include <cmath>

namespace harvik::scope {
namespace {

constexpr double kOscTopRate = 2000000;
constexpr double kOscMultiSlotRate = 1000000;
constexpr double kRecorderTopRate = 500000;
// rateLabelShown compares with exact equality, so these must be the same literals as their kRates
// entries.
constexpr std::array<double, 9> kLabelledRates = {500,    1000,   5000,    10000,  50000,
                                                  100000, 250000, 1000000, 2000000};

} // namespace

// Negative counts give 0; any count above 4 gives 8, so 3 gives 4 and 5 gives 8.
int slotCount(int n) {
    if (n <= 2)
        return std::max(n, 0);
    return n <= 4 ? 4 : 8;
}

double rateLimit(RecordingKind mode, int activeAnalogue) {
    // A count of zero or below is taken as one channel, which also keeps the divisions below away
    // from zero. Recorder with 3 channels: 500000 / 3 ≈ 166667.
    const int n = std::max(activeAnalogue, 1);
    if (isRecorder(mode))
        return kRecorderTopRate / n;
    const int s = slotCount(n);
    // Oscilloscope with 2 channels: 2000000 / 2 = 1000000; with 3 channels s = 4, so 1000000 / 4 =
    // 250000.
    return (s <= 2 ? kOscTopRate : kOscMultiSlotRate) / s;
}

std::size_t highestRateIndex(double limit) {
    // upper_bound finds the first rate strictly above limit, and the entry before it is the last
    // one not above it. A limit of 166667 stops at 200000 (index 32), giving index 31 (150000).
    const auto past = std::upper_bound(kRates.begin(), kRates.end(), limit);
    // A limit below 500 still yields index 0, so the lowest rate stays selectable.
    return past == kRates.begin() ? 0 : static_cast<std::size_t>(past - kRates.begin() - 1);
}

std::size_t rateIndex(double rate) {
    std::size_t best = 0;
    // The comparison is strict, so on a tie the lower rate wins: 1125 lies as far from 1000 as
    // from 1250 and gives 1000.
    for (std::size_t i = 1; i < kRates.size(); ++i)
        if (std::fabs(kRates[i] - rate) < std::fabs(kRates[best] - rate))
            best = i;
    return best;
}

double allowedRate(double wanted, double limit) {
    // Wanted 300000 (index 34) with limit 250000 (index 33) gives 250000; a wanted rate below the
    // limit passes unchanged.
    return kRates[std::min(rateIndex(wanted), highestRateIndex(limit))];
}

std::string rateLabel(std::size_t index) {
    const double rate = kRates.at(index);
    // 1750000 gives "1,75М"; 12500 takes the next branch and gives "12,5К".
    if (rate >= 1e6)
        return trimmedDecimal(rate / 1e6, 3) + "М";
    if (rate >= 1e3)
        return trimmedDecimal(rate / 1e3, 3) + "К";
    return trimmedDecimal(rate, 0);
}

bool rateLabelShown(std::size_t index) {
    return std::ranges::find(kLabelledRates, kRates.at(index)) != kLabelledRates.end();
}

std::string rateHint(std::size_t index) {
    const PrefixedValue rate = withPrefix(kRates.at(index));
    // Periods are written down to microseconds: "0,571 мкс", not "571,429 нс".
    const PrefixedValue period = withPrefix(1.0 / kRates[index], -6);
    return "Выберете частоту дискретизации Fд = " + trimmedDecimal(rate.mantissa, 3) + " " +
           rate.prefix + "Гц (период Тд = " + trimmedDecimal(period.mantissa, 3) + " " +
           period.prefix + "с)";
}

double samplePeriod(double deviceRate) {
    // The negated comparison sends zero, negative and NaN rates to 0.
    if (!(deviceRate > 0))
        return 0;
    // A whole number of device clock ticks, the fraction of a tick dropped.
    return std::trunc(kDeviceClockHz / deviceRate * (1 + 1e-12)) / kDeviceClockHz;
}

} // namespace harvik::scope
