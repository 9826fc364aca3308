// The pieces with their own rules: firing orders, the validation lines, the notch filter's
// table and state, the polarity references and the interval estimate.
#include "analysis/notch_filter.h"
#include "analysis/period_finder.h"
#include "analysis/threshold_learner.h"
#include "analysis/validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace harvik::analysis {
namespace {

// Accepted texts are dash-separated permutations of 1..n with at most 12 cylinders. Empty text,
// repeats, gaps (1-3-5 lacks 2 and 4), empty fields, zero, 13 cylinders and non-numbers are all
// refused.
TEST(FiringOrder, PermutationsOfOneToNParse) {
    struct Case {
        const char* text;
        // An empty expected order stands for a refusal, since no accepted text parses to an empty
        // order.
        std::vector<std::uint8_t> order; // empty: refused
    };
    const Case cases[] = {
        {"1-3-4-2", {1, 3, 4, 2}},
        {"1-2", {1, 2}},
        {"1-8-4-3-6-5-7-2", {1, 8, 4, 3, 6, 5, 7, 2}},
        {"1-12-2-11-3-10-4-9-5-8-6-7", {1, 12, 2, 11, 3, 10, 4, 9, 5, 8, 6, 7}},
        {"1", {1}},
        {"", {}},
        {"1-3-3-2", {}},
        {"1-3-5", {}},
        {"1--2", {}},
        {"1-2-", {}},
        {"0-1", {}},
        {"1-2-3-4-5-6-7-8-9-10-11-12-13", {}},
        {"1-x", {}},
    };
    for (const Case& c : cases) {
        const auto parsed = parseFiringOrder(c.text);
        EXPECT_EQ(parsed.ok(), !c.order.empty()) << c.text;
        if (parsed.ok()) {
            EXPECT_EQ(*parsed, c.order) << c.text;
        }
    }
}

// TriggerIndex is the zero-based position of the trigger cylinder: cylinder 4 sits at index 2 in
// 1-3-4-2. A cylinder absent from the order gives 0.
TEST(FiringOrder, TriggerIndexIsThePositionOfTheTriggerCylinder) {
    SecControlPrm prm;
    prm.TriggerCylinder = 4;
    setFiringOrder(prm, {1, 3, 4, 2});
    EXPECT_EQ(prm.TriggerIndex, 2);
    prm.TriggerCylinder = 6; // not in the order
    setFiringOrder(prm, {1, 3, 4, 2});
    EXPECT_EQ(prm.TriggerIndex, 0);
}

// One second at 500000 samples per second; with every other field left at its default, validation
// reports no line.
ValidationInput goodOnceRun() {
    ValidationInput in;
    in.samples = 500000;
    in.rate = 500000;
    return in;
}

ResultLine error(std::string_view text) {
    return {LineClass::Error, std::string(text)};
}
ResultLine warning(std::string_view text) {
    return {LineClass::Warning, std::string(text)};
}

// Each case changes the good defaults in one way; the expected lines are compared in full, so any
// extra line or any change of order fails the case.
TEST(Validation, EachCheckGivesItsLine) {
    struct Case {
        const char* what;
        void (*change)(SecControlPrm&, SecOptions&, ValidationInput&);
        ResultLines lines;
    };
    const Case cases[] = {
        {"all well", [](SecControlPrm&, SecOptions&, ValidationInput&) {}, {}},
        {"too short",
         [](SecControlPrm&, SecOptions&, ValidationInput& in) { in.samples = 479999; },
         {error(text::kNotEnoughData)}},
        {"just long enough",
         [](SecControlPrm&, SecOptions&, ValidationInput& in) { in.samples = 480000; },
         {}},
        {"50 kHz",
         [](SecControlPrm&, SecOptions&, ValidationInput& in) {
             // 60000 samples is long enough at both 50 kHz and 60 kHz, so only the rate line
             // appears: an error at 50 kHz, a warning at 60 kHz.
             in.rate = 50000;
             in.samples = 60000;
         },
         {error(text::kRateTooLow)}},
        {"60 kHz",
         [](SecControlPrm&, SecOptions&, ValidationInput& in) {
             in.rate = 60000;
             in.samples = 60000;
         },
         {warning(text::kRateLow)}},
        {"frames",
         [](SecControlPrm&, SecOptions&, ValidationInput& in) { in.recorderRecording = false; },
         {error(text::kUnsupportedMode)}},
        {"bad order",
         [](SecControlPrm&, SecOptions&, ValidationInput& in) { in.orderValid = false; },
         {error(text::kBadOrder)}},
        {"channel off",
         [](SecControlPrm&, SecOptions&, ValidationInput& in) { in.negativeOn = false; },
         {error(text::kChannelsOff)}},
        {"positive off without a second channel",
         [](SecControlPrm&, SecOptions&, ValidationInput& in) { in.positiveOn = false; },
         {}},
        {"no sync, not required",
         [](SecControlPrm&, SecOptions& o, ValidationInput& in) {
             // Without sync and with CalcWithLfc off the run may still start, with a warning; with
             // CalcWithLfc at its default a live run without sync gets the channels-off error.
             in.syncUsable = false;
             o.CalcWithLfc = false;
         },
         {warning(text::kWithoutSync)}},
        {"no sync outside general mode",
         [](SecControlPrm& p, SecOptions& o, ValidationInput& in) {
             // In single-cylinder mode missing sync raises no line at all.
             p.Mode = SecMode::SingleCylinder;
             in.syncUsable = false;
             o.CalcWithLfc = false;
         },
         {}},
        {"live, no sync, required",
         [](SecControlPrm&, SecOptions&, ValidationInput& in) {
             in.liveRun = true;
             in.syncUsable = false;
             // A live run with zero samples gets no not-enough-data line, so the length check does
             // not apply to live runs.
             in.samples = 0;
         },
         {error(text::kChannelsOff)}},
        {"live, no sync, not required",
         [](SecControlPrm&, SecOptions& o, ValidationInput& in) {
             in.liveRun = true;
             in.syncUsable = false;
             o.CalcWithLfc = false;
             in.samples = 0;
         },
         {warning(text::kWithoutSync)}},
        {"DIS + - + -",
         [](SecControlPrm& p, SecOptions&, ValidationInput&) {
             p.IgnitionType = IgnitionKind::Dis;
             // DIS polarity 1-0-1-0 warns, while the default polarity set below passes.
             p.Polarity = {1, 0, 1, 0};
         },
         {warning(text::kDisPolarity)}},
        {"DIS - - + +",
         [](SecControlPrm& p, SecOptions&, ValidationInput&) {
             p.IgnitionType = IgnitionKind::Dis;
             setDefaultPolarity(p);
         },
         {}},
        {"DIS sensors of one kind, named differently",
         [](SecControlPrm& p, SecOptions&, ValidationInput& in) {
             p.IgnitionType = IgnitionKind::Dis;
             p.TwoChannels = true;
             setDefaultPolarity(p);
             // Sensors of one kind under different names give a warning; sensors of different
             // kinds give an error carrying the same text.
             in.negativeCaption = "ВВ-";
             in.positiveCaption = "ВВ+";
             in.negativeSensorName = "A";
             in.positiveSensorName = "B";
         },
         {warning(differentSensorsMessage("ВВ-", "ВВ+"))}},
        {"DIS sensors of different kinds",
         [](SecControlPrm& p, SecOptions&, ValidationInput& in) {
             p.IgnitionType = IgnitionKind::Dis;
             p.TwoChannels = true;
             setDefaultPolarity(p);
             in.negativeCaption = "ВВ-";
             in.positiveCaption = "ВВ+";
             in.negativeSensorName = "A";
             in.positiveSensorKind = 1;
         },
         {error(differentSensorsMessage("ВВ-", "ВВ+"))}},
    };
    for (const Case& c : cases) {
        SecControlPrm prm;
        SecOptions options;
        ValidationInput in = goodOnceRun();
        c.change(prm, options, in);
        const Validation v = validate(prm, options, in);
        EXPECT_EQ(v.lines, c.lines) << c.what;
        // mayStart must be false exactly when an expected line is an error; warnings never block
        // the start.
        const bool errors = std::any_of(c.lines.begin(), c.lines.end(), [](const ResultLine& l) {
            return l.lineClass == LineClass::Error;
        });
        EXPECT_EQ(v.mayStart, !errors) << c.what;
    }
}

TEST(Validation, MessagesKeepTheirPrefixesAndFields) {
    EXPECT_EQ(error(text::kBadOrder).prefixed().substr(0, 4), "(!) ");
    EXPECT_EQ(warning(text::kRateLow).prefixed().substr(0, 4), "/!\\ ");
    // The fields appear in the order measured speed, nominal speed, tolerance.
    EXPECT_EQ(idleSpeedMessage(1250, 800, 200),
              "Обороты холостого хода 1250 выходят за допустимые пределы 800 ± 200 об/мин.");
    const std::string both = differentSensorsMessage("1. A", "2. B");
    EXPECT_NE(both.find("каналов: \"1. A\" и \"2. B\"."), std::string::npos);
}

TEST(NotchFilter, TheNearestRowServesTheRate) {
    struct Case {
        double fs, row;
    };
    // 450000 lies midway between the 400000 and 500000 rows and takes the lower one. Rates beyond
    // the table take the nearest row, as 5e6 takes the 2000000 row and 50000 the 60000 row.
    const Case cases[] = {{500000, 500000}, {480000, 500000}, {450000, 400000},  {5e6, 2000000},
                          {50000, 60000},   {137500, 125000}, {1125000, 1000000}};
    for (const Case& c : cases)
        EXPECT_EQ(notchRowFor(c.fs).rate, c.row) << c.fs;
}

// Steady-state gain of the section at frequency hz, measured on a sine.
double gainAt(double fs, double hz) {
    NotchFilter f(notchRowFor(fs));
    double peak = 0;
    // Running for fs samples feeds one second of sine; only the peak of the second half is kept,
    // so the filter's start-up transient does not count.
    const int n = static_cast<int>(fs); // one second, the last half measured
    for (int i = 0; i < n; ++i) {
        const double y = f.step(std::sin(2 * std::numbers::pi * hz * i / fs));
        if (i > n / 2)
            peak = std::max(peak, std::abs(y));
    }
    return peak;
}

TEST(NotchFilter, NotchesTheMainsHarmonicAndPassesSparks) {
    for (double fs : {60000.0, 250000.0, 1000000.0}) {
        // At each rate the 353.55 Hz tone must fall below 1% of its input, while 10 kHz must pass
        // within 5%.
        EXPECT_LT(gainAt(fs, 353.55), 0.01) << fs;
        EXPECT_NEAR(gainAt(fs, 10000), 1.0, 0.05) << fs;
    }
}

TEST(NotchFilter, StateCarriesAcrossBlocks) {
    // A slow sine with a spike of 5 every 97 samples, filtered once in one pass and once in chunks
    // of 333 samples; the last chunk is 10 samples long, because 30 chunks cover 9990.
    std::vector<double> in(10000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(0.01 * static_cast<double>(i)) + (i % 97 == 0 ? 5.0 : 0.0);
    std::vector<double> whole(in.size()), split(in.size());
    NotchFilter a(notchRowFor(250000)), b(notchRowFor(250000));
    a.run(in, whole);
    for (std::size_t from = 0; from < in.size(); from += 333) {
        const std::size_t n = std::min<std::size_t>(333, in.size() - from);
        b.run(std::span(in).subspan(from, n), std::span(split).subspan(from, n));
    }
    // Exact equality, not a tolerance: the filter state must carry bit for bit from one call to
    // the next.
    EXPECT_EQ(whole, split);
}

TEST(Polarity, ReferencesStartingAtZeroNeverDivide) {
    struct Case {
        PolarityReferences refs;
        bool inverted;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, false},      {{-5, -1, 0, 0}, false}, {{0, 0, 5, 1}, true},
        {{-5, 0, 4, 0}, false},     // neither peak dominates, no steps at all
        {{-5, -1, 4, 2.5}, true},   // no dominance: 0.8 + 2.5 > 3 while 1.25 + 0.4 is not
        {{-5, -2, 4, 2.5}, false},  // no dominance: 0.8 + 1.25 is not above 3 either
        {{-5, -0.1, 4, 1.0}, true}, // the positive step dominates
        {{-5, -1, 20, 0}, true},    // the positive peak dominates
    };
    // The cases hold zero references that would divide by zero if used; inverted() must still
    // decide without dividing.
    for (const Case& c : cases)
        EXPECT_EQ(c.refs.inverted(), c.inverted)
            << c.refs.pMinus << " " << c.refs.sMinus << " " << c.refs.pPlus << " " << c.refs.sPlus;
}

// Each judged extreme is averaged into its reference from a zero start: -8 gives -4 and -2 gives
// -1. The other peak bar then moves by a tenth of the new magnitude, so pPlus becomes 0.4. Next,
// (0.4 + 3) / 2 = 1.7, which pushes pMinus to -4 - 0.17 = -4.17, and sPlus becomes (0 + 0.5) / 2 =
// 0.25.
TEST(Polarity, EachJudgedExtremeRaisesTheOtherBarByATenthOfItsMagnitude) {
    PolarityReferences refs;
    refs.negativeExtreme(-8, -2);
    EXPECT_DOUBLE_EQ(refs.pMinus, -4);
    EXPECT_DOUBLE_EQ(refs.sMinus, -1);
    EXPECT_DOUBLE_EQ(refs.pPlus, 0.4);
    refs.positiveExtreme(3, 0.5);
    EXPECT_DOUBLE_EQ(refs.pPlus, 1.7);
    EXPECT_DOUBLE_EQ(refs.pMinus, -4.17);
    // Extremes within half of the reference are not judged.
    refs.negativeExtreme(-2, -5);
    // -2 is within half of the -4 reference, so it is not judged and sMinus keeps -1. Likewise 0.8
    // is below half of 1.7 (0.85), so sPlus stays 0.25.
    EXPECT_DOUBLE_EQ(refs.sMinus, -1);
    refs.positiveExtreme(0.8, 5);
    EXPECT_DOUBLE_EQ(refs.sPlus, 0.25);
}

// The candidates sit at 1000, 2000, 2100, 3000 and 5000. The weak one at 2100 is too close to 2000
// and is dropped, leaving gaps of 1000, 1000 and 2000. The 2000 gap counts as two intervals, so
// the mean is 4000 / 4 = 1000.
TEST(PeriodEstimate, FewerThanTwoCandidatesGiveNoPeriod) {
    FeatureStore store;
    for (std::int64_t pos : {1000, 2000, 2100, 3000, 5000})
        store.candidates.push({-1, pos, 0, 0, 0, 0});
    // The first field of a ScoredCandidate indexes into store.candidates.
    std::vector<ScoredCandidate> none, one{{0, 1.0, false, {}, {}, {}}};
    EXPECT_FALSE(meanInterval(none, store));
    EXPECT_FALSE(meanInterval(one, store));
    // A close pair drops its weaker one; the long gap counts as two intervals.
    std::vector<ScoredCandidate> five;
    const double scores[] = {5, 5, 1, 5, 5};
    for (std::size_t k = 0; k < 5; ++k)
        five.push_back({k, scores[k], false, {}, {}, {}});
    const auto t = meanInterval(five, store);
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(*t, 1000);
    // The dropped candidate is removed from the caller's vector, leaving 4 entries.
    EXPECT_EQ(five.size(), 4u);
}

} // namespace
} // namespace harvik::analysis
