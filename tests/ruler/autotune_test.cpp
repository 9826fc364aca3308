// The autotune methods on the simulated engine's signals: events one known angle apart at the
// scenario's speed, the reference angle on the right event, the control points, and every
// failure with its message.
#include "engine_samples.h"
#include "ruler/autotune.h"
#include "ruler/cylinders.h"
#include "ruler/messages.h"
#include "ruler/scale_mapping.h"
#include "sim/engine_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace harvik::ruler {
namespace {

using testing::EngineSamples;
using testing::requestFor;
using testing::rulerOver;
using testing::sampleInput;

// Declared here because the square-wave crank test uses made before its definition further down.
std::vector<double> made(std::size_t n, const std::function<double(std::size_t)>& f);

struct EventCase {
    const char* name;
    const char* scenario;
    int input;
    AutotuneMethod method;
    // Samples per second, used both for the simulated recording and for the autotune request.
    double rate;
    double seconds;
    // The ruler's angle range in degrees, given to rulerOver along with the recording's length.
    double minimum;
    double maximum;
    const char* order; // the ruler's firing order
    double step;       // degrees between events
    double tdcDegrees; // how near angle 0 must come to a top dead centre; < 0: not checked
    // The status text autotune must report for the method.
    const char* status;
};

// Only the name is printed, so a failing case shows as its name rather than as struct bytes.
void PrintTo(const EventCase& c, std::ostream* out) {
    *out << c.name;
}

// Steps follow the method. Pressure and the first-cylinder mark give one event per 720° cycle.
// Piezo gives 720 over the cylinder count: 180, 120 and 90. Crank gives 360 / 60 = 6 for a
// 60-tooth wheel. Piezo cases skip the top-dead-centre check.
const EventCase kEventCases[] = {
    {"pressure_idle", "idle4", 4, AutotuneMethod::Pressure, 20000, 0.7, 0, 1440, "1-3-4-2", 720, 10,
     "ДД"},
    {"pressure_cruise", "cruise4", 4, AutotuneMethod::Pressure, 40000, 0.25, 0, 2160, "1-3-4-2",
     720, 10, "ДД"},
    {"pressure_minimum_below_zero", "idle4", 4, AutotuneMethod::Pressure, 20000, 0.7, -30, 1410,
     "1-3-4-2", 720, 10, "ДД"},
    {"piezo_four", "idle4,piezo=6", 5, AutotuneMethod::Piezo, 20000, 0.5, 0, 720, "1-3-4-2", 180,
     -1, "ДР"},
    {"piezo_six", "idle6,piezo=7", 6, AutotuneMethod::Piezo, 20000, 0.5, 0, 720, "1-5-3-6-2-4", 120,
     -1, "ДР"},
    {"piezo_eight", "idle8,piezo=6", 5, AutotuneMethod::Piezo, 20000, 0.6, 0, 1440,
     "1-5-4-8-6-3-7-2", 90, -1, "ДР"},
    {"crank_idle", "idle4", 0, AutotuneMethod::Crank, 100000, 0.3, 0, 720, "1-3-4-2", 6, 1,
     "ДПКВ 60-2-20"},
    {"crank_cruise", "cruise4", 0, AutotuneMethod::Crank, 200000, 0.15, 0, 1440, "1-3-4-2", 6, 1,
     "ДПКВ 60-2-20"},
    // Floor modulo: -150 / 6 + 20 - 1 is negative, yet the 55th tooth takes -150.
    {"crank_minimum_below_zero", "idle4", 0, AutotuneMethod::Crank, 100000, 0.2, -150, 570,
     "1-3-4-2", 6, 1, "ДПКВ 60-2-20"},
    {"mark_idle", "idle4", kInputLChannel, AutotuneMethod::FirstCylinderMark, 20000, 0.7, 0, 1440,
     "1-3-4-2", 720, 1, "МПЦ"},
    {"mark_cruise", "cruise4,advance=20", kInputLChannel, AutotuneMethod::FirstCylinderMark, 20000,
     0.3, 0, 2880, "1-3-4-2", 720, 1, "МПЦ"},
};

class EventMethod : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventMethod, PlacesEventsOneStepApartAtTheScenariosSpeed) {
    const EventCase& c = GetParam();
    const EngineSamples rec = sampleInput(c.scenario, c.input, c.rate, c.seconds);
    RulerState s = rulerOver(rec.seconds(), c.minimum, c.maximum);
    ASSERT_TRUE(setFiringOrder(s, c.order));
    s.SparkAngle = rec.scenario.sparkAdvanceDeg;
    const auto tuned = autotune(s, requestFor(c.method, rec.values, c.rate));
    ASSERT_TRUE(tuned) << tuned.error();
    EXPECT_EQ(tuned->statusText, c.status);
    // applyAutotune writes the result into the ruler. The ruler must become piecewise and keep the
    // angle range it had.
    applyAutotune(s, *tuned);
    ASSERT_FALSE(s.scalePoints.empty());
    EXPECT_EQ(s.Scale, RulerScale::rsPiecewise);
    EXPECT_EQ(s.Minimum, c.minimum);
    EXPECT_EQ(s.Maximum, c.maximum);

    // Breakpoints: the ends and the scale points, every scale point a step from the last in
    // angle, and all the scenario's time per degree apart (the crank's speed swings by up to
    // 6 % within a stroke at idle).
    std::vector<ScalePoint> all{{s.Minimum, s.StartPosition}};
    all.insert(all.end(), s.scalePoints.begin(), s.scalePoints.end());
    all.push_back({s.Maximum, s.EndPosition});
    // A degree takes 1 / (6 × rpm) seconds, because rpm turns a minute make 6 × rpm degrees a
    // second. At 800 rpm a 720° step takes 720 / 4800 = 0.15 s.
    const double perStep = c.step / (6 * rec.scenario.rpm);
    // The crank's 7 % leaves room above the 6 % speed swing; other events use 1 %.
    const double tolerance = c.method == AutotuneMethod::Crank ? 0.07 : 0.01;
    for (std::size_t k = 1; k < all.size(); ++k) {
        const double angle = all[k].angle - all[k - 1].angle;
        // The first and last intervals, between an end and a scale point, may be shorter than a
        // step, never longer.
        EXPECT_LE(angle, c.step + 1e-9) << k;
        const double dt =
            timeOfFraction(s, all[k].position) - timeOfFraction(s, all[k - 1].position);
        // Time between breakpoints must scale with their angle difference at the scenario's speed.
        EXPECT_NEAR(dt, perStep * angle / c.step, tolerance * perStep) << "breakpoint " << k;
    }
    for (std::size_t k = 1; k < s.scalePoints.size(); ++k)
        EXPECT_NEAR(s.scalePoints[k].angle - s.scalePoints[k - 1].angle, c.step, 1e-9) << k;

    if (c.tdcDegrees >= 0) {
        // The event nearest where the old ruler put the reference angle G takes G: angle 0 lies
        // on the top dead centre of that event's cycle (or turn, for the crank). Events at the
        // recording's edges are not found.
        const double degree = 1 / (6 * rec.scenario.rpm);
        // g is the first multiple of the step inside the range, found by truncating toward zero.
        // Minimum -150 with step 6 gives -25 × 6 = -150; minimum -30 with step 720 gives 0.
        const double g = std::trunc(c.minimum / c.step) * c.step;
        // rulerOver puts Minimum at 0.1 and Maximum at 0.9 of the recording, so angle g was at 0.1
        // + 0.8 × (g - min) / (max - min). For min -30, max 1410 and g 0 that is about 0.1167 of
        // the length.
        const double oldG = (0.1 + (g - c.minimum) / (c.maximum - c.minimum) * 0.8) * rec.seconds();
        // Each event's time is taken as its top dead centre plus (g - shift) degrees. Only the
        // mark method shifts by the spark angle.
        const double shift = c.method == AutotuneMethod::FirstCylinderMark ? s.SparkAngle : 0;
        std::vector<double> tdcs;
        for (const double t : rec.topDeadCentres(c.method == AutotuneMethod::Crank)) {
            const double event = t + (g - shift) * degree;
            // Events within 4 ms of either end are dropped, since autotune does not find them
            // there.
            if (event > 0.004 && event < rec.seconds() - 0.004)
                tdcs.push_back(t);
        }
        // The expected top dead centre is the one whose time plus g degrees lies nearest the old
        // ruler's g.
        const double expected =
            *std::min_element(tdcs.begin(), tdcs.end(), [&](double a, double b) {
                return std::abs(a + g * degree - oldG) < std::abs(b + g * degree - oldG);
            });
        // tdcDegrees is turned into seconds through the scenario's time per degree.
        EXPECT_NEAR(timeOfAngle(s, 0), expected, c.tdcDegrees * degree);
    }
}

INSTANTIATE_TEST_SUITE_P(Simulator, EventMethod, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventMethod, SquareCrankSignalCountsEachToothAtTheEndOfItsHighHalf) {
    // A Hall sensor on a 60-2 wheel at 800 rpm sampled at 100 kHz: 125 samples a tooth, high in
    // the second half of each present tooth, low across the gap.
    constexpr double kRate = 100000;
    const std::vector<double> values = made(30000, [](std::size_t i) {
        // u is the sample within a 7500-sample turn, which is 60 slots × 125. Slots 58 and 59 form
        // the gap, and a present tooth is high for u % 125 from 63 to 124. 30000 samples at 100
        // kHz make 4 turns in 0.3 s.
        const std::size_t u = i % 7500, tooth = u / 125;
        return tooth < 58 && u % 125 >= 63 ? 5.0 : 0.0;
    });
    RulerState s = rulerOver(0.3, 0, 720);
    const auto tuned = autotune(s, requestFor(AutotuneMethod::Crank, values, kRate));
    ASSERT_TRUE(tuned) << tuned.error();
    applyAutotune(s, *tuned);
    // The 20th tooth after the gap ends its high half at sample 19 x 125 + 124 (+ half a
    // sample): the one nearest where the ruler put 0° (sample 3000) takes it.
    EXPECT_NEAR(timeOfAngle(s, 0) * kRate, 2499.5, 1e-6);
    // Every neighbouring pair of scale points lies 125 samples apart, the gap included, so the
    // missing teeth are spaced like the present ones.
    ASSERT_EQ(s.scalePoints.size(), 119u);
    for (std::size_t k = 1; k < s.scalePoints.size(); ++k)
        EXPECT_NEAR((s.scalePoints[k].position - s.scalePoints[k - 1].position) * 0.3 * kRate, 125,
                    1e-6);
}

TEST(EventMethod, CycleSpeedsAreTheScenariosSpeed) {
    const EngineSamples rec = sampleInput("idle4,rpm=1200", 4, 20000, 0.6);
    RulerState s = rulerOver(rec.seconds(), 0, 2160);
    const auto tuned = autotune(s, requestFor(AutotuneMethod::Pressure, rec.values, rec.rate));
    ASSERT_TRUE(tuned) << tuned.error();
    applyAutotune(s, *tuned);
    const std::vector<double> rpm = cycleSpeeds(s);
    // Three speeds, matching the three 720° cycles in 0 to 2160.
    ASSERT_EQ(rpm.size(), 3u);
    for (const double r : rpm)
        EXPECT_NEAR(r, 1200, 2);
}

struct MaximumCase {
    const char* name;
    AutotuneMethod method;
    const char* status;
};

class MaximumMethod : public ::testing::TestWithParam<MaximumCase> {};

TEST_P(MaximumMethod, MovesTheEndsToTheNearestPeaksAndKeepsTheScaleContinuous) {
    const MaximumCase& c = GetParam();
    const EngineSamples rec = sampleInput("idle4", 4, 20000, 0.7);
    RulerState s = rulerOver(rec.seconds(), 0, 720);
    s.points.push_back({});
    const auto tuned = autotune(s, requestFor(c.method, rec.values, rec.rate));
    ASSERT_TRUE(tuned) << tuned.error();
    applyAutotune(s, *tuned);
    EXPECT_EQ(s.statusText, c.status);
    EXPECT_EQ(s.Scale, RulerScale::rsContinuous);
    EXPECT_EQ(s.points.size(), 1u) << "the maximum methods keep the control points";
    const auto tdcs = rec.topDeadCentres();
    const double degree = 1 / (6 * rec.scenario.rpm);
    // The ends start at 0.1 and 0.9 of the recording. Each must land within 20 degrees of the top
    // dead centre nearest its old place.
    for (const auto& [end, was] :
         {std::pair{s.StartPosition, 0.1}, std::pair{s.EndPosition, 0.9}}) {
        const double t = timeOfFraction(s, end);
        const double nearestToOld =
            *std::min_element(tdcs.begin(), tdcs.end(), [&](double a, double b) {
                return std::abs(a - was * rec.seconds()) < std::abs(b - was * rec.seconds());
            });
        EXPECT_NEAR(t, nearestToOld, 20 * degree) << "end at " << was;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pressure, MaximumMethod,
    ::testing::Values(MaximumCase{"mean", AutotuneMethod::MeanMaximum, "Max av"},
                      MaximumCase{"peak", AutotuneMethod::PeakMaximum, "Max pp"}),
    [](const auto& info) { return std::string(info.param.name); });

// Signals made by a formula of the sample index.
std::vector<double> made(std::size_t n, const std::function<double(std::size_t)>& f) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = f(i);
    return v;
}

// Positive pulses 3 ms long (the rest at -0.2) starting at the given fractions of the signal.
std::vector<double> pulsesAt(std::size_t n, double rate, std::vector<double> fractions) {
    return made(n, [&](std::size_t i) {
        for (const double f : fractions) {
            // since is the time in seconds from a pulse's start at sample f × n. The first
            // fraction whose window covers sample i gives the value.
            const double since = (static_cast<double>(i) - f * static_cast<double>(n)) / rate;
            if (since >= 0 && since < 0.01)
                return std::sin(std::numbers::pi * since / 0.01);
        }
        return -0.2;
    });
}

struct FailureCase {
    const char* name;
    AutotuneMethod method;
    // Built when the test runs, so each case makes its signal only for its own run.
    std::function<std::vector<double>()> values;
    std::string_view message;
    // Optionally edits the request, e.g. the wheel. It is empty by default, and the test checks
    // that before calling.
    std::function<void(AutotuneRequest&)> adjust = {};
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

// Used for every failure signal and request; the test also gets each ruler's length from the
// sample count.
constexpr double kRate = 20000;

const FailureCase kFailureCases[] = {
    {"pressure_no_signal", AutotuneMethod::Pressure, [] { return std::vector<double>(4000, 0.6); },
     text::kNoPressurePeaks},
    {"pressure_one_peak", AutotuneMethod::Pressure,
     [] { return sampleInput("idle4", 4, kRate, 0.12).values; }, text::kNoPressurePeaks},
    {"pressure_too_few_samples", AutotuneMethod::Pressure,
     [] { return std::vector<double>(99, 1.0); }, text::kTooFewSamples},
    {"piezo_no_signal", AutotuneMethod::Piezo, [] { return std::vector<double>(4000, 0.0); },
     text::kNoPiezoRuns},
    // The crossings at 0.10, 0.20, 0.31 and 0.60: the last interval is too long.
    {"piezo_periodicity", AutotuneMethod::Piezo,
     [] {
         return pulsesAt(20000, kRate, {0.10, 0.20, 0.31, 0.60});
     },
     text::kPiezoPeriodicity},
    {"crank_no_signal", AutotuneMethod::Crank, [] { return std::vector<double>(4000, 0.0); },
     text::kCrankAsymmetric},
    // Positive half-waves outnumber the negative ones six to one.
    {"crank_asymmetric", AutotuneMethod::Crank,
     [] { return made(7000, [](std::size_t i) { return i % 7 == 0 ? -1.0 : 1.0; }); },
     text::kCrankAsymmetric},
    {"crank_too_few_teeth", AutotuneMethod::Crank,
     [] { return sampleInput("idle4", 0, 100000, 0.004).values; }, text::kCrankTooFewTeeth},
    {"crank_no_gap", AutotuneMethod::Crank,
     [] { return made(8000, [](std::size_t i) { return std::sin(i * 0.05); }); },
     text::kCrankNoGap},
    {"crank_wrong_wheel", AutotuneMethod::Crank,
     [] { return sampleInput("idle4", 0, 100000, 0.1).values; }, text::kCrankPeriodicity,
     [](AutotuneRequest& r) {
         // The simulated wheel's tooth intervals are read with a 36-1 wheel, so they don't fit.
         r.wheel = {36, 1, 1};
     }},
    // A third of a turn around the gap holds no 40th tooth.
    {"crank_no_match", AutotuneMethod::Crank,
     [] {
         auto v = sampleInput("idle4", 0, 100000, 0.075).values;
         return std::vector<double>(v.begin() + 500, v.begin() + 3000);
     },
     text::kCrankNoMatch,
     [](AutotuneRequest& r) {
         r.wheel = {60, 2, 40};
     }},
    {"crank_teeth_not_set", AutotuneMethod::Crank, [] { return std::vector<double>(4000, 0.0); },
     "Не заданы следующие параметры ДПКВ:\n - количество зубьев\n - номер зуба соответствующий ВМТ "
     "0°\n",
     [](AutotuneRequest& r) {
         // A tooth count of 0 and a tooth number of -1 count as not set. The message lists exactly
         // those two fields, each on its own line.
         r.wheel = {0, 2, -1};
     }},
    {"crank_tooth_angle_zero", AutotuneMethod::Crank, [] { return std::vector<double>(4000, 0.0); },
     text::kCrankParametersInvalid,
     [](AutotuneRequest& r) {
         r.wheel = {400, 2, 20};
     }},
    {"crank_missing_all_teeth", AutotuneMethod::Crank,
     [] { return std::vector<double>(4000, 0.0); }, text::kCrankParametersInvalid,
     [](AutotuneRequest& r) {
         r.wheel = {3, 2, 1};
     }},
    {"mark_no_signal", AutotuneMethod::FirstCylinderMark,
     [] { return std::vector<double>(4000, 0.0); }, text::kNoMarks},
    {"mark_one_pulse", AutotuneMethod::FirstCylinderMark,
     [] { return sampleInput("idle4", kInputLChannel, kRate, 0.12).values; }, text::kNoMarks},
    {"maximum_flat", AutotuneMethod::MeanMaximum, [] { return std::vector<double>(4000, 1.0); },
     text::kNoMaxima},
    {"maximum_too_few_samples", AutotuneMethod::PeakMaximum,
     [] { return std::vector<double>(9, 1.0); }, text::kTooFewSamples},
    {"end_outside_screen", AutotuneMethod::Pressure,
     [] { return sampleInput("idle4", 4, kRate, 0.7).values; }, text::kEndOutsideScreen,
     [](AutotuneRequest& r) {
         // The ruler's start end lies at 0.1 of the recording, before 0.2, where the visible part
         // begins.
         r.visibleFrom = 0.2;
     }},
};

class AutotuneFailure : public ::testing::TestWithParam<FailureCase> {};

// Every failure is BadInput, and its text is the case's message passed through autotuneFailure.
// The ruler is const, so autotune cannot change it.
TEST_P(AutotuneFailure, ShowsItsMessageAndLeavesTheRulerAlone) {
    const FailureCase& c = GetParam();
    const std::vector<double> values = c.values();
    // The ruler covers the signal's own length at kRate.
    const double seconds = static_cast<double>(values.size()) / kRate;
    AutotuneRequest r = requestFor(c.method, values, kRate);
    if (c.adjust)
        c.adjust(r);
    const RulerState s = rulerOver(seconds, 0, 720);
    const auto tuned = autotune(s, r);
    ASSERT_FALSE(tuned);
    EXPECT_EQ(tuned.kind(), ErrorKind::BadInput);
    EXPECT_EQ(tuned.error(), text::autotuneFailure(c.message));
}

INSTANTIATE_TEST_SUITE_P(Messages, AutotuneFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutotuneStatus, CrankParametersNotSetShowAsDots) {
    EXPECT_EQ(crankStatusText({60, 2, 20}), "ДПКВ 60-2-20");
    // Unset fields, 0 teeth and tooth -1, print as an ellipsis. A default RulerState's wheel reads
    // 60-2-20.
    EXPECT_EQ(crankStatusText({0, 2, -1}), "ДПКВ …-2-…");
    EXPECT_EQ(crankStatusText(crankWheel(RulerState{})), "ДПКВ 60-2-20");
}

TEST(AutotuneMenu, ChannelEntriesAndHints) {
    EXPECT_EQ(text::autotuneChannelEntry(5, "Давление"), "5. Давление");
    // An empty caption falls back to a numbered analogue channel name.
    EXPECT_EQ(text::autotuneChannelEntry(3, ""), "3. Аналоговый канал 3");
    EXPECT_EQ(text::autotuneChannelHint(5, "Давление"),
              "Выберете канал \"Давление\" для автоподстройки шкалы и границ линейки");
    // A caption that already says "канал", in any case, is not called a channel again.
    for (const char* caption : {"", "Мой Канал", "КАНАЛ 2"})
        EXPECT_EQ(text::autotuneChannelHint(3, caption).rfind("Выберете \"", 0), 0u) << caption;
    EXPECT_EQ(text::crankMenuHint(crankStatusText({60, 2, 20})),
              "Выберете аналоговый канал, используемый для автоподстройки линейки по сигналу ДПКВ "
              "60-2-20. Изменить параметры ДПКВ - выберете пункт меню удерживая Ctrl");
}

TEST(AutotuneControlPoints, PressurePiezoAndCrankReplaceThePointsOnTheRuler) {
    struct Case {
        const char* scenario;
        int input;
        AutotuneMethod method;
        double rate;
        double seconds;
    };
    for (const Case& c : {Case{"idle4", 4, AutotuneMethod::Pressure, 20000, 0.7},
                          Case{"idle4,piezo=6", 5, AutotuneMethod::Piezo, 20000, 0.5},
                          Case{"idle4", 0, AutotuneMethod::Crank, 100000, 0.2}}) {
        const EngineSamples rec = sampleInput(c.scenario, c.input, c.rate, c.seconds);
        RulerState s = rulerOver(rec.seconds(), 0, 720);
        s.points.resize(3);
        std::vector<double> gauge = rec.values; // a pressure sensor set to show bar above 1 bar
        if (c.method == AutotuneMethod::Pressure)
            for (double& v : gauge)
                v = (v - 0.6) / 0.1;
        AutotuneRequest r = requestFor(c.method, gauge, c.rate);
        // pointChannel names the channel that every new point must carry.
        r.pointChannel = c.input;
        const auto tuned = autotune(s, r);
        ASSERT_TRUE(tuned) << tuned.error();
        EXPECT_FALSE(tuned->pointsFailure) << c.scenario << ": " << tuned->pointsFailure->message;
        applyAutotune(s, *tuned);
        ASSERT_FALSE(s.points.empty()) << c.scenario;
        for (const RulerPoint& p : s.points) {
            EXPECT_EQ(p.channel, c.input);
            // Points may lie up to one 720° cycle outside the ruler's range.
            EXPECT_GE(p.position, s.Minimum - 720) << p.remark;
            EXPECT_LE(p.position, s.Maximum + 720) << p.remark;
        }
        if (c.method == AutotuneMethod::Crank) {
            // Every tooth on the ruler but the gap's two: 118 or so over 720 degrees.
            EXPECT_NEAR(static_cast<double>(s.points.size()), 117, 3);
            const auto tdc = std::find_if(s.points.begin(), s.points.end(),
                                          [](const RulerPoint& p) { return p.remark == "20"; });
            ASSERT_NE(tdc, s.points.end());
            // relativeAngle near 0 at 360 means tooth 20's point falls on a whole turn.
            EXPECT_NEAR(relativeAngle(tdc->position, 360), 0, 1e-6) << "tooth 20 sits at 0°";
        }
        s.points.clear();
        RulerState off = rulerOver(rec.seconds(), 0, 720);
        off.points.resize(2);
        // With controlPoints off, a fresh ruler's two points must survive the apply step.
        r.controlPoints = false;
        applyAutotune(off, autotune(off, r).value());
        EXPECT_EQ(off.points.size(), 2u) << "points switched off leave them alone";
    }
}

TEST(AutotuneControl, AStopRequestCancelsAndProgressIsReported) {
    const EngineSamples rec = sampleInput("idle4", 4, 100000, 0.7);
    const RulerState s = rulerOver(rec.seconds(), 0, 720);
    for (const AutotuneMethod m : {AutotuneMethod::Pressure, AutotuneMethod::Piezo,
                                   AutotuneMethod::Crank, AutotuneMethod::FirstCylinderMark,
                                   AutotuneMethod::MeanMaximum, AutotuneMethod::PeakMaximum}) {
        std::stop_source stop;
        // The stop is requested before the call, so each of the six methods must see the token and
        // return Cancelled.
        stop.request_stop();
        const auto stopped =
            autotune(s, requestFor(m, rec.values, rec.rate), {{}, stop.get_token()});
        ASSERT_FALSE(stopped);
        EXPECT_EQ(stopped.kind(), ErrorKind::Cancelled);
    }
    std::vector<double> reported;
    const auto tuned = autotune(s, requestFor(AutotuneMethod::Pressure, rec.values, rec.rate),
                                {[&](double p) { reported.push_back(p); }, {}});
    ASSERT_TRUE(tuned);
    ASSERT_FALSE(reported.empty());
    // Progress values must never go back and must stay within 0 to 1.
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_GE(reported.front(), 0);
    EXPECT_LE(reported.back(), 1);
}

TEST(AutotuneDegenerate, CoincidingEndsStillGiveAFiniteRuler) {
    const EngineSamples rec = sampleInput("idle4", 4, 20000, 0.7);
    RulerState s = rulerOver(rec.seconds(), 0, 1440);
    // Both ends at 0.5 leave the old ruler no length. Both methods must still return finite ends
    // in order.
    s.StartPosition = s.EndPosition = 0.5;
    for (const AutotuneMethod m : {AutotuneMethod::Pressure, AutotuneMethod::MeanMaximum}) {
        const auto tuned = autotune(s, requestFor(m, rec.values, rec.rate));
        ASSERT_TRUE(tuned) << tuned.error();
        EXPECT_TRUE(std::isfinite(tuned->StartPosition));
        EXPECT_TRUE(std::isfinite(tuned->EndPosition));
        EXPECT_LT(tuned->StartPosition, tuned->EndPosition);
    }
    std::vector<double> marks = sampleInput("idle4", kInputLChannel, 20000, 0.7).values;
    RulerState flat = s;
    // A zero-width angle range. The mark method may fail here, but if it succeeds its ends must be
    // finite.
    flat.Maximum = flat.Minimum;
    const auto tuned = autotune(flat, requestFor(AutotuneMethod::FirstCylinderMark, marks, 20000));
    if (tuned) {
        EXPECT_TRUE(std::isfinite(tuned->StartPosition));
        EXPECT_TRUE(std::isfinite(tuned->EndPosition));
    }
}

} // namespace
} // namespace harvik::ruler
