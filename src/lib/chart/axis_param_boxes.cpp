#include "chart/axis_param_boxes.h"

#include "util/eng_format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace harvik::chart {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Magnitudes below this are written "0".
constexpr double kZeroBelow = 1e-15;
constexpr int kValueDigits = 5;
// A signal whose range exceeds this many AC values is a pulse train.
constexpr double kPulseRangeAc = 5;
// The pulse threshold's move away from the mean, in units of the range.
constexpr double kPulseThresholdMove = 0.2;

std::string_view unitText(ValueUnit unit, std::string_view dimension) {
    switch (unit) {
    case ValueUnit::Series:
        return dimension;
    case ValueUnit::Hertz:
        return "Гц";
    case ValueUnit::Percent:
        return "%";
    case ValueUnit::Seconds:
        return "c"; // the Latin letter
    }
    return {};
}

// Confirmed level changes of a signal, as sums of the index distances between them.
struct EdgeTally {
    double HighSum = 0;
    double LowSum = 0;
    int HighCount = 0;
    int LowCount = 0;
    std::size_t Previous = 0; // index of the previous edge, 0 before the first

    void edge(std::size_t at, bool rising) {
        if (Previous > 0) {
            // A rising edge ends a low stretch, a falling edge a high one.
            (rising ? LowSum : HighSum) += static_cast<double>(at) - static_cast<double>(Previous);
            ++(rising ? LowCount : HighCount);
        }
        Previous = at;
    }
};

// Walks the samples with the hysteresis band [threshold -+ band]: a level counts once it held
// for more than `debounce` samples after the other level did; the edge lies halfway between
// the last sample of the old level and the first of the new one.
EdgeTally findEdges(std::span<const double> y, double threshold, double band, int debounce) {
    EdgeTally tally;
    std::int64_t j = 0; // high samples of the current high run
    std::int64_t k = 0; // low samples of the current low run
    std::optional<std::size_t> firstHigh;
    std::optional<std::size_t> firstLow;
    std::size_t lastHigh = 0; // follows the high samples while no low run counts
    std::size_t lastLow = 0;  // follows the low samples while no high run counts
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (y[i] > threshold + band) {
            firstLow.reset();
            if (!firstHigh)
                firstHigh = i;
            ++j;
            if (j > debounce && k > debounce)
                tally.edge((lastLow + *firstHigh) / 2, true);
            if (j > debounce)
                k = 0;
            if (k == 0)
                lastHigh = i;
        } else if (y[i] < threshold - band) {
            firstHigh.reset();
            if (!firstLow)
                firstLow = i;
            ++k;
            if (k > debounce && j > debounce)
                tally.edge((*firstLow + lastHigh) / 2, false);
            if (k > debounce)
                j = 0;
            if (j == 0)
                lastLow = i;
        }
    }
    return tally;
}

} // namespace

const SignalParams& SignalParamCalc::calculate(std::span<const double> x, std::span<const double> y,
                                               bool dataChanged) {
    const std::size_t n = std::min(x.size(), y.size());
    y = y.first(n);
    if (n == 0) {
        params_ = {kNaN, kNaN, kNaN};
        return params_;
    }
    const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
    double sum = 0;
    for (double v : y)
        sum += v;
    const double mean = sum / static_cast<double>(n);
    const bool changed = dataChanged || *hi != params_.NumberMax || *lo != params_.NumberMin ||
                         mean != params_.NumberDC;
    params_.NumberMax = *hi;
    params_.NumberMin = *lo;
    params_.NumberDC = mean;
    const bool timing = Options.has(SignalOption::soFreq) || Options.has(SignalOption::soDuty) ||
                        Options.has(SignalOption::soTimp);
    if (!changed || !(timing || Options.has(SignalOption::soAC)))
        return params_;
    double squares = 0;
    for (double v : y)
        squares += (v - mean) * (v - mean);
    const double variance = squares / static_cast<double>(n);
    params_.NumberAC = variance > 0 ? std::sqrt(variance) : 0;
    if (timing)
        pulseTiming(x.first(n), y);
    return params_;
}

void SignalParamCalc::pulseTiming(std::span<const double> x, std::span<const double> y) {
    SignalParams& p = params_;
    const double dt = x.size() >= 2 ? x[1] - x[0] : 0;
    const double ac = p.NumberAC;
    const double range = p.NumberMax - p.NumberMin;
    double threshold = p.NumberDC;
    if (range > kPulseRangeAc * ac && ac != 0) {
        // Short pulses from a level the mean lies near: the threshold moves toward the pulses.
        const bool nearMaximum = p.NumberMax - p.NumberDC <= p.NumberDC - p.NumberMin;
        threshold += (nearMaximum ? -1 : 1) * kPulseThresholdMove * range;
        threshold = std::min(std::max(threshold, p.NumberMin + ac), p.NumberMax - ac);
    }
    int debounce = kDebounceSamples;
    if (OnCalcSigPrm)
        OnCalcSigPrm(p, threshold, debounce);
    p.NumberFreq = p.NumberDuty = p.NumberTimp = 0;
    const EdgeTally t = findEdges(y, threshold, kHysteresisAc * ac, debounce);
    const double meanHigh = t.HighCount > 0 ? t.HighSum / t.HighCount : 0;
    const double meanLow = t.LowCount > 0 ? t.LowSum / t.LowCount : 0;
    const bool pulseCounted = Level == ImpLevel::ilHi ? t.HighCount > 0 : t.LowCount > 0;
    const double pulse = Level == ImpLevel::ilHi ? meanHigh : meanLow;
    if (pulseCounted)
        p.NumberTimp = dt * pulse;
    if (t.HighCount > 0 && t.LowCount > 0) {
        const double period = dt * (meanHigh + meanLow);
        p.NumberFreq = period > 0 ? 1 / period : 0;
        p.NumberDuty = pulse * 100 / (meanHigh + meanLow);
    }
}

MarkerValues markerValues(const PlainSeries& series, std::optional<double> x1,
                          std::optional<double> x2) {
    const auto at = [&](std::optional<double> x) {
        return x ? SeriesValueAt(series, false, *x).Y : kNaN;
    };
    const double m1 = at(x1);
    const double m2 = at(x2);
    return {m1, m2, m2 - m1};
}

std::string ValueText::joined() const {
    return Unit.empty() ? Sign + Number : Sign + Number + " " + Unit;
}

ValueText valueText(double value, int baseExp, std::string_view dimension, ValueUnit unit) {
    if (std::isnan(value))
        return {"", "-", ""};
    const int exp = unit == ValueUnit::Series ? baseExp : 0;
    const EngValue e = FormatEngValue(std::fabs(value), exp, kValueDigits, kZeroBelow);
    const bool negative = value < 0 && std::fabs(value) >= kZeroBelow;
    return {negative ? "-" : "", e.Number, e.Prefix + std::string(unitText(unit, dimension))};
}

namespace {

struct RowSpec {
    const char* label;
    bool bold;
    ValueUnit unit;
};

constexpr RowSpec kSignalRows[] = {
    {"↑", false, ValueUnit::Series}, {"↓", false, ValueUnit::Series},
    {"⎓", false, ValueUnit::Series}, {"~", false, ValueUnit::Series},
    {"F", true, ValueUnit::Hertz},   {"D", true, ValueUnit::Percent},
    {"T", true, ValueUnit::Seconds},
};
constexpr RowSpec kMarkerRows[] = {
    {"M1", false, ValueUnit::Series},
    {"M2", false, ValueUnit::Series},
    {"M2-M1", false, ValueUnit::Series},
};

template <typename Option, std::size_t N>
std::vector<BoxRow> rows(const RowSpec (&specs)[N], const double (&values)[N],
                         OptionSet<Option> options, int baseExp, std::string_view dimension) {
    std::vector<BoxRow> out;
    for (std::size_t i = 0; i < N; ++i)
        if (options.has(static_cast<Option>(i)))
            out.push_back({specs[i].label, valueText(values[i], baseExp, dimension, specs[i].unit),
                           specs[i].bold, out.size() % 2 == 1});
    return out;
}

} // namespace

std::vector<BoxRow> signalBoxRows(const SignalParams& p, SignalBoxOptions options, int baseExp,
                                  std::string_view dimension) {
    const double values[] = {p.NumberMax,  p.NumberMin,  p.NumberDC,  p.NumberAC,
                             p.NumberFreq, p.NumberDuty, p.NumberTimp};
    return rows(kSignalRows, values, options, baseExp, dimension);
}

std::vector<BoxRow> markerBoxRows(const MarkerValues& v, MarkerBoxOptions options, int baseExp,
                                  std::string_view dimension) {
    const double values[] = {v.M1, v.M2, v.M12};
    return rows(kMarkerRows, values, options, baseExp, dimension);
}

} // namespace harvik::chart
