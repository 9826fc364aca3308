/*
 * Checks the signal parameter calculator, the marker readings and the value-to-text formatting
 * behind the chart's parameter boxes. Test signals are sample vectors 1 ms apart. SignalParamCalc
 * is set up through Options, Level and the OnCalcSigPrm hook, and calculate() fills the
 * SignalParams it returns and keeps for params(). Those numbers feed signalBoxRows and
 * markerBoxRows, whose rows carry a label and a ValueText split into sign, number and unit.
 */
#include "chart/axis_param_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace harvik::chart {
namespace {

// Sample spacing in seconds, so pulse lengths come out as multiples of 0.001 s.
constexpr double kMs = 0.001;

struct Signal {
    std::vector<double> x;
    std::vector<double> y;
};

// `periods` periods of `high` samples at `top` and `low` samples at `bottom`, 1 ms apart,
// starting with the low part.
Signal pulses(int high, int low, int periods, double top = 1, double bottom = 0) {
    Signal s;
    for (int p = 0; p < periods; ++p) {
        s.y.insert(s.y.end(), static_cast<std::size_t>(low), bottom);
        s.y.insert(s.y.end(), static_cast<std::size_t>(high), top);
    }
    // Times are the index times kMs, so pulses(10, 10, 6) is 120 samples with a 20 ms period: 50
    // Hz, 50 % duty and 10 ms pulses.
    for (std::size_t i = 0; i < s.y.size(); ++i)
        s.x.push_back(static_cast<double>(i) * kMs);
    return s;
}

SignalBoxOptions allSignalOptions() {
    // The BoxRows test passes the same mask and gets seven rows, one per option, so every
    // parameter is switched on.
    return SignalBoxOptions{0b1111111};
}

TEST(SignalParams, PulseTiming) {
    struct Case {
        const char* what;
        Signal signal;
        ImpLevel level;
        double freq, duty, timp;
    };
    // In pulses(10, 10, 6) the third period is low at samples 40 to 49 and high at 50 to 59.
    // Samples 44 and 45 sit in the middle of a low stretch, and 54 and 55 in the middle of a high
    // one.
    Signal spiked = pulses(10, 10, 6);
    spiked.y[44] = spiked.y[45] = 1; // two samples inside a low stretch
    Signal dipped = pulses(10, 10, 6);
    dipped.y[54] = dipped.y[55] = 0; // two samples inside a high stretch
    Signal sameTime = pulses(10, 10, 6);
    // Every sample is at time 0, which leaves no time span to turn into a frequency or a pulse
    // length.
    std::fill(sameTime.x.begin(), sameTime.x.end(), 0.0);
    const Case cases[] = {
        {"square wave", pulses(10, 10, 6), ImpLevel::ilHi, 50, 50, 10 * kMs},
        {"a 2-sample spike is ignored", spiked, ImpLevel::ilHi, 50, 50, 10 * kMs},
        {"a 2-sample dip is ignored", dipped, ImpLevel::ilHi, 50, 50, 10 * kMs},
        {"short high pulses", pulses(5, 15, 6), ImpLevel::ilHi, 50, 25, 5 * kMs},
        {"the low level as the pulse", pulses(5, 15, 6), ImpLevel::ilLo, 50, 75, 15 * kMs},
        // Range 10 against AC 1.4: the threshold moves up from the mean 0.2 to 2.2.
        {"rare narrow pulses", pulses(4, 196, 5, 10, 0), ImpLevel::ilHi, 5, 2, 4 * kMs},
        // Mostly high with rare dips: the threshold moves down.
        {"rare narrow dips", pulses(196, 4, 5, 10, 0), ImpLevel::ilLo, 5, 2, 4 * kMs},
        // Each level confirmed by its last sample: that sample is already the level's last
        // one, so the next edge follows it and no stretch comes out negative.
        {"levels just over the debounce length", pulses(4, 4, 10), ImpLevel::ilHi, 125, 50,
         4 * kMs},
        // Duplicate times: no frequency or pulse length (0), the duty cycle from the counts.
        {"duplicate times", sameTime, ImpLevel::ilHi, 0, 50, 0},
    };
    // A fresh calculator per case, so no stored result from an earlier case carries over.
    for (const Case& c : cases) {
        SignalParamCalc calc;
        calc.Options = allSignalOptions();
        calc.Level = c.level;
        // The third argument true marks the data as changed, which forces a full recomputation.
        const SignalParams& p = calc.calculate(c.signal.x, c.signal.y, true);
        EXPECT_NEAR(p.NumberFreq, c.freq, 1e-9) << c.what;
        EXPECT_NEAR(p.NumberDuty, c.duty, 1e-9) << c.what;
        EXPECT_NEAR(p.NumberTimp, c.timp, 1e-12) << c.what;
    }
}

TEST(SignalParams, LevelsOfASignal) {
    SignalParamCalc calc;
    calc.Options = allSignalOptions();
    const Signal square = pulses(10, 10, 6, 3, -1);
    const SignalParams p = calc.calculate(square.x, square.y, true);
    EXPECT_EQ(p.NumberMax, 3);
    EXPECT_EQ(p.NumberMin, -1);
    EXPECT_DOUBLE_EQ(p.NumberDC, 1);
    // The expected AC values match the RMS deviation from the mean. Equal numbers of -1 and 3 give
    // mean 1 and deviation 2, 0 and 1 give 0.5, and the rare 10-high pulses give 1.4.
    EXPECT_DOUBLE_EQ(p.NumberAC, 2);

    // A constant: no AC, no pulses.
    const std::vector<double> x{0, 1, 2, 3, 4, 5, 6, 7};
    // Eight equal samples have no level crossings, so every timing value is expected to be 0
    // rather than NaN.
    const std::vector<double> flat(8, 2.5);
    const SignalParams c = calc.calculate(x, flat, true);
    EXPECT_EQ(c.NumberDC, 2.5);
    EXPECT_EQ(c.NumberAC, 0);
    EXPECT_EQ(c.NumberFreq, 0);
    EXPECT_EQ(c.NumberDuty, 0);
    EXPECT_EQ(c.NumberTimp, 0);

    // No samples: no levels.
    const SignalParams e = calc.calculate({}, {}, true);
    // With no samples the levels are NaN, and the first row of the default box shows only "-".
    EXPECT_TRUE(std::isnan(e.NumberMax));
    EXPECT_TRUE(std::isnan(e.NumberDC));
    EXPECT_EQ(signalBoxRows(e, kDefaultSignalBoxOptions, 0, "В")[0].Value.joined(), "-");
}

TEST(SignalParams, StoredValuesStayUntilTheDataChange) {
    const Signal square = pulses(10, 10, 6);
    SignalParamCalc calc;
    // With the default Options, AC is computed (0.5 for the 0/1 square) but frequency is not.
    calc.calculate(square.x, square.y, true);
    EXPECT_DOUBLE_EQ(calc.params().NumberAC, 0.5);
    EXPECT_EQ(calc.params().NumberFreq, 0); // not asked for

    calc.Options.set(SignalOption::soFreq, true);
    // false tells calculate that the data is unchanged. With the same extremes and mean the stored
    // values stay, so the frequency just switched on still reads 0.
    calc.calculate(square.x, square.y, false);
    EXPECT_EQ(calc.params().NumberFreq, 0); // same data: kept
    calc.calculate(square.x, square.y, true);
    EXPECT_DOUBLE_EQ(calc.params().NumberFreq, 50);

    // Other data with the same extremes and mean count as changed only when said so; a changed
    // mean is noticed without it.
    Signal shifted = square;
    // One low sample raised to 0.5 keeps the extremes 0 and 1 but changes the mean, so the values
    // are recomputed despite false. That sample lies nearer the mean, so AC drops below 0.5.
    shifted.y[0] = 0.5;
    calc.calculate(shifted.x, shifted.y, false);
    EXPECT_LT(calc.params().NumberAC, 0.5);
}

TEST(SignalParams, HookSeesTheLevelsAndSetsThresholdAndDebounce) {
    Signal spiked = pulses(10, 10, 6);
    spiked.y[44] = spiked.y[45] = 1;
    SignalParamCalc calc;
    calc.Options = allSignalOptions();
    double seenMax = 0;
    double seenThreshold = 0;
    int seenDebounce = 0;
    // The hook gets the stored levels, with the threshold starting at the mean and the debounce
    // length, both by reference. Its changes take effect on the pulse search of the same call.
    calc.OnCalcSigPrm = [&](const SignalParams& stored, double& threshold, int& debounce) {
        seenMax = stored.NumberMax;
        seenThreshold = threshold;
        seenDebounce = debounce;
        // A one-sample debounce lets the two-sample spike count as a pulse, which adds crossings
        // and raises the frequency above 50 Hz.
        debounce = 1; // now the spike counts
    };
    const SignalParams& p = calc.calculate(spiked.x, spiked.y, true);
    EXPECT_EQ(seenMax, 1);
    EXPECT_DOUBLE_EQ(seenThreshold, p.NumberDC);
    EXPECT_EQ(seenDebounce, kDebounceSamples);
    EXPECT_GT(p.NumberFreq, 50);

    calc.OnCalcSigPrm = [](const SignalParams&, double& threshold, int&) {
        // A threshold of 5 is above the signal's maximum of 1, so no crossing is found and the
        // frequency is 0.
        threshold = 5;
    };
    EXPECT_EQ(calc.calculate(spiked.x, spiked.y, true).NumberFreq, 0); // never crossed
}

TEST(MarkerValues, UnderTheMarkers) {
    PlainSeries series;
    for (int i = 0; i < 10; ++i) {
        series.X.push_back(i);
        series.Y.push_back(2.0 * i);
    }
    // The series is y = 2x, so the values between points are linear: 7.5 gives 15 and 2.25 gives
    // 4.5. M12 is M2 minus M1, which is -10.5, negative because marker 2 lies left of marker 1.
    const MarkerValues v = markerValues(series, 7.5, 2.25); // marker 2 left of marker 1
    EXPECT_DOUBLE_EQ(v.M1, 15);
    EXPECT_DOUBLE_EQ(v.M2, 4.5);
    EXPECT_DOUBLE_EQ(v.M12, -10.5);
    const auto rows = markerBoxRows(v, kDefaultMarkerBoxOptions, 0, "В");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].Label, "M2-M1");
    // The sign is a field of its own, so the number holds only the magnitude 10.50.
    EXPECT_EQ(rows[2].Value.Sign, "-");
    EXPECT_EQ(rows[2].Value.Number, "10.50");
    EXPECT_EQ(rows[2].Value.Unit, "В");

    // Without a second marker, both its reading and the difference are NaN. An empty series gives
    // NaN even for the first marker.
    const MarkerValues one = markerValues(series, 7.5, std::nullopt);
    EXPECT_DOUBLE_EQ(one.M1, 15);
    EXPECT_TRUE(std::isnan(one.M2));
    EXPECT_TRUE(std::isnan(one.M12));
    EXPECT_TRUE(std::isnan(markerValues(PlainSeries{}, 1, 2).M1));
}

TEST(ValueTexts, SignNumberUnit) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        int baseExp;
        ValueUnit unit;
        ValueText text;
        const char* joined;
    };
    // Values scale into an engineering prefix joined to the unit text: 0.05 V becomes 50.00 with
    // the milli prefix, and -12340 V becomes 12.34 with the kilo prefix and a separate minus sign.
    // Magnitudes of 1e-16 print as 0 with no sign.
    const Case cases[] = {
        {0.05, 0, ValueUnit::Series, {"", "50.00", "мВ"}, "50.00 мВ"},
        {-12340, 0, ValueUnit::Series, {"-", "12.34", "КВ"}, "-12.34 КВ"},
        {0.5, -3, ValueUnit::Series, {"", "0.500", "мВ"}, "0.500 мВ"}, // in mV
        {1e-16, 0, ValueUnit::Series, {"", "0", "В"}, "0 В"},
        {-1e-16, 0, ValueUnit::Series, {"", "0", "В"}, "0 В"},
        {nan, 0, ValueUnit::Series, {"", "-", ""}, "-"},
        {50, -3, ValueUnit::Hertz, {"", "50.00", "Гц"}, "50.00 Гц"}, // the unit's own exponent
        {25, 0, ValueUnit::Percent, {"", "25.00", "%"}, "25.00 %"},
        {0.004, 0, ValueUnit::Seconds, {"", "4.000", "мc"}, "4.000 мc"},
    };
    for (const Case& c : cases) {
        // The unit text passed in is used only for ValueUnit::Series. The other kinds bring their
        // own unit, and Hertz ignores baseExp.
        const ValueText t = valueText(c.value, c.baseExp, "В", c.unit);
        EXPECT_EQ(t.Sign, c.text.Sign) << c.joined;
        EXPECT_EQ(t.Number, c.text.Number) << c.joined;
        EXPECT_EQ(t.Unit, c.text.Unit) << c.joined;
        EXPECT_EQ(t.joined(), c.joined);
    }
}

TEST(ValueTexts, BoxRows) {
    // The aggregate order matches the rows: maximum, minimum, DC, AC, frequency, duty and pulse
    // length.
    SignalParams p{3, -1, 1, 2, 50, 25, 0.005};
    const auto rows = signalBoxRows(p, SignalBoxOptions{0b1111111}, 0, "В");
    const char* labels[] = {"↑", "↓", "⎓", "~", "F", "D", "T"};
    const char* values[] = {"3.000 В",  "-1.000 В", "1.000 В", "2.000 В",
                            "50.00 Гц", "25.00 %",  "5.000 мc"};
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Label, labels[i]);
        EXPECT_EQ(rows[i].Value.joined(), values[i]);
        // The three timing rows are bold, and shading alternates starting from the second row
        // shown.
        EXPECT_EQ(rows[i].Bold, i >= 4) << i;
        EXPECT_EQ(rows[i].Shaded, i % 2 == 1) << i;
    }
    SignalBoxOptions some;
    some.set(SignalOption::soMinimum, true);
    some.set(SignalOption::soDuty, true);
    // Shading follows a row's position among the rows shown, not its option. The minimum row,
    // second in the full box, is first here and so unshaded.
    const auto two = signalBoxRows(p, some, 0, "В");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].Label, "↓");
    EXPECT_FALSE(two[0].Shaded);
    EXPECT_EQ(two[1].Label, "D");
    EXPECT_TRUE(two[1].Shaded);
}

} // namespace
} // namespace harvik::chart
