/*
 * Computes and formats the values of an axis' info boxes. SignalParamCalc keeps one SignalParams
 * between calls. calculate derives the levels from the samples and, only when needed, AC and pulse
 * timing through an EdgeWalker. store takes results computed elsewhere, and setParams sets them
 * directly. markerValues reads the series at two marker times. signalBoxRows and markerBoxRows
 * turn a value array into BoxRows through one shared template, writing each value with valueText
 * so that sign, number and unit can sit in separate columns.
 */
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

// Series rows take the caller's dimension text; the other units use fixed text and ignore it. An
// enum value outside the switch gives an empty unit.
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

SignalParams levelParams(const SignalLevels& l) {
    return {l.Maximum, l.Minimum, l.Mean, l.AC};
}

// A missing value shows as 0.
void setTiming(SignalParams& p, const PulseTiming& t) {
    p.NumberFreq = t.Frequency.value_or(0);
    p.NumberDuty = t.Duty.value_or(0);
    p.NumberTimp = t.Pulse.value_or(0);
}

} // namespace

bool SignalParamCalc::timingWanted() const {
    return Options.has(SignalOption::soFreq) || Options.has(SignalOption::soDuty) ||
           Options.has(SignalOption::soTimp);
}

const SignalParams& SignalParamCalc::calculate(std::span<const double> x, std::span<const double> y,
                                               bool dataChanged) {
    // Only the common length of x and y is used, so extra samples in the longer span are ignored.
    const std::size_t n = std::min(x.size(), y.size());
    y = y.first(n);
    if (n == 0) {
        // Only the first three fields get NaN; the remaining members take their default of 0.
        // Because NaN compares unequal to everything, the next non-empty call always counts as
        // changed.
        params_ = {kNaN, kNaN, kNaN};
        return params_;
    }
    LevelAccumulator accumulator;
    accumulator.add(y);
    const SignalLevels levels = accumulator.levels();
    // Comparing the new levels with the stored ones catches a change even when the caller passes
    // dataChanged false. The comparison must run before those fields are overwritten below.
    const bool changed = dataChanged || levels.Maximum != params_.NumberMax ||
                         levels.Minimum != params_.NumberMin || levels.Mean != params_.NumberDC;
    params_.NumberMax = levels.Maximum;
    params_.NumberMin = levels.Minimum;
    params_.NumberDC = levels.Mean;
    const bool timing = timingWanted();
    // If nothing changed, or neither AC nor any timing option is on, AC and timing keep their
    // earlier values.
    if (!changed || !(timing || Options.has(SignalOption::soAC)))
        return params_;
    params_.NumberAC = levels.AC;
    if (!timing)
        return params_;
    EdgeSetup setup = edgeSetup(levels);
    // The hook sees params_ with this call's levels and AC already stored. It may adjust the
    // threshold and debounce before the walker is built from the setup.
    if (OnCalcSigPrm)
        OnCalcSigPrm(params_, setup.Threshold, setup.Debounce);
    EdgeWalker walker(setup);
    walker.add(y);
    // The sample step comes from the first two x values, so timing assumes even spacing; a single
    // sample passes a step of 0.
    setTiming(params_, pulseTiming(walker.tally(), n >= 2 ? x[1] - x[0] : 0, Level));
    return params_;
}

void SignalParamCalc::store(const SignalStats& stats) {
    if (stats.Levels.Count == 0) {
        params_ = {kNaN, kNaN, kNaN};
        return;
    }
    params_ = levelParams(stats.Levels);
    setTiming(params_, stats.Timing);
}

EdgeSetupHook SignalParamCalc::edgeSetupHook() const {
    if (!OnCalcSigPrm)
        return {};
    return [hook = OnCalcSigPrm](const SignalLevels& levels, EdgeSetup& setup) {
        hook(levelParams(levels), setup.Threshold, setup.Debounce);
    };
}

MarkerValues markerValues(const PlainSeries& series, std::optional<double> x1,
                          std::optional<double> x2) {
    const auto at = [&](std::optional<double> x) {
        return x ? SeriesValueAt(series, false, *x).Y : kNaN;
    };
    const double m1 = at(x1);
    const double m2 = at(x2);
    // A missing marker gives NaN, and the difference is then NaN as well.
    return {m1, m2, m2 - m1};
}

std::string ValueText::joined() const {
    return Unit.empty() ? Sign + Number : Sign + Number + " " + Unit;
}

ValueText valueText(double value, int baseExp, std::string_view dimension, ValueUnit unit) {
    if (std::isnan(value))
        return {"", "-", ""};
    // Only the series' own unit uses baseExp; hertz, percent and seconds are formatted from
    // exponent 0.
    const int exp = unit == ValueUnit::Series ? baseExp : 0;
    const EngValue e = FormatEngValue(std::fabs(value), exp, kValueDigits, kZeroBelow);
    // A negative value too small to format as non-zero gets no sign, so -1e-20 is written as 0
    // without a minus.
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

// Row i is shown when option i is set, so the spec and value arrays must list rows in the enum's
// order. Shading counts shown rows only: the second, fourth and later shown rows are shaded,
// whichever options were skipped.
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
    // This order matches kSignalRows and SignalOption.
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
