#pragma once
// What the info boxes beside an axis show: the general parameters of its trace (maximum,
// minimum, mean, RMS of the variable part, and for pulse trains the frequency, duty cycle and
// pulse length found with a debounced hysteresis), the trace's values under the two time
// markers and their difference, and how each value is written (sign, number and unit columns
// with an SI prefix).

#include "chart/series_lookup.h"
#include "chart/signal_stats.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace harvik::chart {

enum class SignalOption : std::uint8_t { soMaximum, soMinimum, soDC, soAC, soFreq, soDuty, soTimp };
enum class MarkerOption : std::uint8_t { moMarker1, moMarker2, moMarker12 };

// A set of options by their enum value.
template <typename Option> struct OptionSet {
    std::uint8_t Bits = 0;
    bool has(Option o) const { return (Bits >> static_cast<int>(o) & 1u) != 0; }
    void set(Option o, bool on) {
        const auto bit = static_cast<std::uint8_t>(1u << static_cast<int>(o));
        Bits = on ? Bits | bit : Bits & ~bit;
    }
    bool operator==(const OptionSet&) const = default;
};
using SignalBoxOptions = OptionSet<SignalOption>;
using MarkerBoxOptions = OptionSet<MarkerOption>;
inline constexpr SignalBoxOptions kDefaultSignalBoxOptions{0b0001111}; // maximum, minimum, mean, AC
inline constexpr MarkerBoxOptions kDefaultMarkerBoxOptions{0b111};

struct SignalParams {
    double NumberMax = 0;
    double NumberMin = 0;
    double NumberDC = 0;
    double NumberAC = 0;
    double NumberFreq = 0;
    double NumberDuty = 0;
    double NumberTimp = 0;
};

// Sees the results stored so far (maximum, minimum, mean, AC) and may change the threshold and
// the debounce count before the edges are searched.
using CalcSigPrmHook =
    std::function<void(const SignalParams& stored, double& threshold, int& debounce)>;

class SignalParamCalc {
public:
    SignalBoxOptions Options = kDefaultSignalBoxOptions;
    ImpLevel Level = ImpLevel::ilHi;
    CalcSigPrmHook OnCalcSigPrm;

    // The parameters of the series (x ascending, y of the same length). `dataChanged`: the
    // samples differ from the previous call. AC and the pulse timing are computed only when one
    // of their options is on and the data or the maximum, minimum or mean changed; otherwise
    // the stored values stay. An empty series gives NaN for maximum, minimum and mean.
    const SignalParams& calculate(std::span<const double> x, std::span<const double> y,
                                  bool dataChanged);
    const SignalParams& params() const { return params_; }
    // The parameters computed elsewhere (in blocks, on a worker) as the box keeps them: no
    // value is 0, no levels NaN.
    void store(const SignalStats& stats);
    // Values shown while they are being computed elsewhere.
    void setParams(const SignalParams& params) { params_ = params; }
    // The edge setup hook of blockSignalStats that asks OnCalcSigPrm (empty without one).
    EdgeSetupHook edgeSetupHook() const;
    bool timingWanted() const;

private:
    SignalParams params_;
};

// Values under the markers (NaN where a marker is missing or the series empty): the series'
// value at each marker's time by bisection and the difference M2 - M1.
struct MarkerValues {
    double M1;
    double M2;
    double M12;
};
MarkerValues markerValues(const PlainSeries& series, std::optional<double> x1,
                          std::optional<double> x2);

enum class ValueUnit : std::uint8_t {
    Series,  // the series' own unit: 10^baseExp, Dimension
    Hertz,   // "Гц"
    Percent, // "%"
    Seconds, // "c"
};

// A value as the boxes write it: a sign column ("-" for negative values), the magnitude with
// five digits, and the unit column (SI prefix + unit). NaN is "-" without a unit.
struct ValueText {
    std::string Sign;
    std::string Number;
    std::string Unit;
    // Sign, number and unit as one text, for boxes without sorted columns.
    std::string joined() const;
};
ValueText valueText(double value, int baseExp, std::string_view dimension,
                    ValueUnit unit = ValueUnit::Series);

// One row of a box: its label ("↑", "↓", "=", "~", "F", "D", "T"; "M1", "M2", "M2-M1"), the
// value, whether the label is bold and whether the row is shaded (every other one).
struct BoxRow {
    std::string Label;
    ValueText Value;
    bool Bold = false;
    bool Shaded = false;
};
std::vector<BoxRow> signalBoxRows(const SignalParams& params, SignalBoxOptions options, int baseExp,
                                  std::string_view dimension);
std::vector<BoxRow> markerBoxRows(const MarkerValues& values, MarkerBoxOptions options, int baseExp,
                                  std::string_view dimension);

} // namespace harvik::chart
