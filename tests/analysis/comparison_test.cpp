// Cylinder comparison on synthetic engines: one event per cylinder at a steady speed, each
// signal type's shape, one cylinder made different.
#include "analysis/comparison.h"
#include "analysis/comparison_features.h"
#include "analysis/comparison_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace harvik::analysis {
namespace {

constexpr double kFs = 20'000;
constexpr std::size_t kCylinders = 4;

// A four-cylinder engine at `rpm`: the first event (the sync cylinder's) at `first` seconds,
// one event per cylinder every 720° / 4. `shape(t, position)` gives the signal t seconds after
// the latest event of the firing-order position; `rest` before the first event.
struct Engine {
    double rpm = 1200;
    double first = 0.02;
    double seconds = 1.2;
    double rest = 0;
    std::function<double(double t, std::size_t position)> shape;

    double cycle() const { return 120 / rpm; }
    double eventGap() const { return cycle() / kCylinders; }
    std::vector<double> samples() const {
        std::vector<double> x(static_cast<std::size_t>(seconds * kFs));
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double t = static_cast<double>(i) / kFs - first;
            if (t < 0) {
                x[i] = rest;
                continue;
            }
            const auto event = static_cast<std::size_t>(std::floor(t / eventGap()));
            x[i] = shape(t - static_cast<double>(event) * eventGap(), event % kCylinders);
        }
        return x;
    }
    // The sync cylinder's events, as sample positions.
    std::vector<double> marks() const {
        std::vector<double> m;
        for (double t = first; t < seconds; t += cycle())
            m.push_back(t * kFs);
        return m;
    }
};

CmpSettings settingsFor(CmpSignal type) {
    CmpSettings s;
    s.type = type;
    return s;
}

Result<CmpResult> run(const Engine& e, CmpSignal type, bool withMarks = true) {
    const std::vector<double> x = e.samples();
    const std::vector<double> marks = withMarks ? e.marks() : std::vector<double>{};
    return compareCylinders({x, kFs, 1000, 2.0, "В"}, settingsFor(type), marks);
}

std::size_t lowestBar(const CmpResult& r, std::size_t parameter) {
    const auto& bars = r.bars[parameter];
    return static_cast<std::size_t>(std::min_element(bars.begin(), bars.end()) - bars.begin());
}

// Every bar but the odd one within `tolerance` of the one after the odd one.
void expectOthersEqual(const CmpResult& r, std::size_t parameter, std::size_t odd,
                       double tolerance) {
    const auto& bars = r.bars[parameter];
    const double reference = bars[(odd + 1) % bars.size()];
    for (std::size_t k = 0; k < bars.size(); ++k) {
        if (k != odd) {
            EXPECT_NEAR(bars[k], reference, tolerance) << "position " << k;
        }
    }
}

TEST(CylinderComparison, AnySignalIsCutAtTheMarksIntoTouchingSections) {
    Engine e;
    // A half-sine bump per cylinder; the third position's is half as high.
    e.shape = [&e](double t, std::size_t p) {
        return (p == 2 ? 1.0 : 2.0) * std::sin(std::numbers::pi * t / e.eventGap());
    };
    const auto r = run(e, CmpSignal::Any);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->cylinders, (std::vector<std::uint8_t>{1, 3, 4, 2}));
    EXPECT_EQ(r->captions[0], "Максимум, В");
    ASSERT_GE(r->frames.size(), 9u);
    for (const CmpFrame& f : r->frames) {
        EXPECT_NEAR(f.rpm, 1200, 1e-6);
        ASSERT_EQ(f.sections.size(), kCylinders);
        for (std::size_t k = 1; k < kCylinders; ++k)
            EXPECT_EQ(f.sections[k].start, f.sections[k - 1].end);
        EXPECT_DOUBLE_EQ(f.sections[3].endAngle, 720);
        // Absolute samples and times count from the recording's start.
        EXPECT_NEAR(f.sections[0].startTime, static_cast<double>(f.sections[0].start) / kFs + 2.0,
                    1e-12);
    }
    EXPECT_EQ(r->frames[0].sections[0].start, 1000 + 400); // mark at 0.02 s, range from 1000
    EXPECT_EQ(lowestBar(*r, 0), 2u);
    EXPECT_NEAR(r->bars[0][0], 2, 0.01);
    EXPECT_NEAR(r->bars[0][2], 1, 0.01);
    // The averaged signal reproduces one bump per cylinder over the 720° cycle.
    ASSERT_EQ(r->averageAngle.size(), 7200u);
    EXPECT_DOUBLE_EQ(r->averageAngle.front(), 0);
    EXPECT_NEAR(r->averageValue[900], 2, 0.01);  // the top of the first bump, 90°
    EXPECT_NEAR(r->averageValue[4500], 1, 0.01); // the third, 450°
}

TEST(CylinderComparison, ShiftAndLengthMoveTheShownPartOnly) {
    Engine e;
    e.shape = [](double, std::size_t) {
        return 1.0;
    };
    const std::vector<double> x = e.samples();
    CmpSettings s = settingsFor(CmpSignal::Any);
    s.sectionLength = 60;
    s.sectionShift = -90;
    s.sparkAngle = 10;
    const auto r = compareCylinders({x, kFs, 0, 0, ""}, s, e.marks());
    ASSERT_TRUE(r.ok()) << r.error();
    const CmpFrame& f = r->frames[1];
    const double q = e.cycle() * kFs / 720; // samples per degree
    const double tdc = e.marks()[1] + 10 * q;
    EXPECT_NEAR(static_cast<double>(f.sections[0].displayStart), tdc - 90 * q, 1);
    EXPECT_NEAR(static_cast<double>(f.sections[0].displayEnd - f.sections[0].displayStart), 60 * q,
                1);
    EXPECT_NEAR(static_cast<double>(f.sections[0].end - f.sections[0].start), 180 * q, 1);
    EXPECT_DOUBLE_EQ(f.firstAngle, -90);
    EXPECT_DOUBLE_EQ(f.displayEndAngle, -90 + 3 * 180 + 60);
    EXPECT_EQ(r->captions[0], "Максимум");
}

TEST(CylinderComparison, ChecksMarksAndManualCycle) {
    EXPECT_EQ(cmpCheckSetup(false, true, true, CmpSignal::Any, true),
              std::string(cmptext::kUnsupportedMode));
    EXPECT_EQ(cmpCheckSetup(true, true, false, CmpSignal::Any, true),
              std::string(cmptext::kChannelsOff));
    EXPECT_FALSE(cmpCheckSetup(true, true, false, CmpSignal::Injectors, true));
    EXPECT_EQ(cmpCheckSetup(true, true, true, CmpSignal::Any, false),
              std::string(cmptext::kBadOrder));

    struct Case {
        CmpSignal type;
        bool usable;
        std::size_t marks;
        CmpMarkStep step;
    };
    for (const Case& c : {Case{CmpSignal::Any, true, 12, CmpMarkStep::Use},
                          Case{CmpSignal::Any, true, 5, CmpMarkStep::Warn},
                          Case{CmpSignal::Any, true, 1, CmpMarkStep::Refuse},
                          Case{CmpSignal::FuelRail, true, 1, CmpMarkStep::Ask},
                          Case{CmpSignal::FuelRail, false, 0, CmpMarkStep::WithoutMarks},
                          Case{CmpSignal::Any, false, 0, CmpMarkStep::Refuse}})
        EXPECT_EQ(cmpMarkStep(c.type, c.usable, c.marks), c.step)
            << static_cast<int>(c.type) << " " << c.marks;

    const auto inside = cmpManualCycle(2.3, 2.2, 2.0, 1000, 500);
    ASSERT_TRUE(inside.ok());
    ASSERT_EQ(inside->size(), 2u);
    EXPECT_NEAR((*inside)[0], 200, 1e-9);
    EXPECT_NEAR((*inside)[1], 300, 1e-9);
    EXPECT_EQ(cmpManualCycle(2.1, 2.6, 2.0, 1000, 500).error(),
              std::string(cmptext::kBadCycleBounds));

    // Too little data, and a signal of any kind without two marks.
    Engine e;
    e.seconds = 0.1;
    e.shape = [](double, std::size_t) {
        return 0.0;
    };
    EXPECT_EQ(run(e, CmpSignal::Any).error(),
              std::string(cmptext::kFailed) + std::string(cmptext::kNotEnoughData));
    e.seconds = 1;
    EXPECT_EQ(run(e, CmpSignal::Any, false).error(), std::string(cmptext::kNoMarks));
}

// The intake manifold: one pressure wave per cylinder; a leaking cylinder pushes its wave
// higher at the valve overlap, and its compression reads lowest.
TEST(CylinderComparison, IntakePressureNamesTheLeakingCylinder) {
    Engine e;
    e.shape = [&e](double t, std::size_t p) {
        return (p == 1 ? 1.4 : 1.0) * std::sin(2 * std::numbers::pi * t / e.eventGap());
    };
    const auto r = run(e, CmpSignal::IntakePressure);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(r->identified);
    EXPECT_EQ(lowestBar(*r, 0), 1u);
    EXPECT_EQ(r->frames[0].sections[0].startAngle, -30);

    // Without marks the first feature stands for the sync cylinder.
    const auto unidentified = run(e, CmpSignal::IntakePressure, false);
    ASSERT_TRUE(unidentified.ok());
    EXPECT_FALSE(unidentified->identified);

    // A flat signal has no features.
    e.shape = [](double, std::size_t) {
        return 0.0;
    };
    EXPECT_EQ(run(e, CmpSignal::IntakePressure).error(), std::string(cmptext::kNoIntakeFeatures));
}

// Injectors on a divided probe: each opening pulls the line a quarter of the battery down.
TEST(CylinderComparison, InjectorsGiveOpenTimesAndFillAMissingInjector) {
    Engine e;
    e.rest = 14;
    e.shape = [](double t, std::size_t p) {
        const double open = p == 3 ? 0 : (p == 0 ? 0.004 : 0.003);
        return t < open ? 14 - 14.0 / 4 : 14.0;
    };
    const auto r = run(e, CmpSignal::Injectors);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->captions[0], "Время открытия, мс");
    // The 3 V threshold on a smoothed edge takes a quarter millisecond off each injection.
    EXPECT_NEAR(r->bars[0][0], 4, 0.3);
    EXPECT_NEAR(r->bars[0][1], 3, 0.3);
    EXPECT_NEAR(r->bars[0][3], 0, 1e-9); // the silent injector, filled in
    EXPECT_NEAR(r->bars[1][1], 3 / (e.cycle() * 1000) * 100, 0.3);

    e.rest = 5; // no battery level
    e.shape = [](double, std::size_t) {
        return 5.0;
    };
    EXPECT_EQ(run(e, CmpSignal::Injectors).error(), std::string(cmptext::kNoInjectorFeatures));
}

// Battery while cranking at 300 rpm: a dip per compression; the second cylinder's is shallow.
TEST(CylinderComparison, CrankingBatteryShowsTheLowCompression) {
    Engine e;
    e.rpm = 300;
    e.first = 1.0;
    e.seconds = 4;
    e.rest = 12.6;
    e.shape = [&e](double t, std::size_t p) {
        if (t > 2.0)
            return 12.5; // released
        const double depth = p == 1 ? 0.15 : 0.6;
        return 10.5 - depth * std::sin(std::numbers::pi * t / e.eventGap());
    };
    const auto r = run(e, CmpSignal::BatteryCranking, false);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->captions[0], "Относительная компрессия, %");
    EXPECT_EQ(lowestBar(*r, 0), 1u);
    EXPECT_LT(r->bars[0][1], 50);
    for (std::size_t k : {0u, 2u, 3u})
        EXPECT_GT(r->bars[0][k], 75) << k;

    e.seconds = 0.7;
    EXPECT_EQ(run(e, CmpSignal::BatteryCranking, false).error(),
              std::string(cmptext::kNoStarterOn) + std::string(cmptext::kBatteryAdvice));
}

// Fuel rail: a short pressure dip per injection; the first cylinder injects less.
TEST(CylinderComparison, FuelRailDipsGiveInjectionShares) {
    Engine e;
    e.rpm = 800;
    e.rest = 3;
    e.shape = [](double t, std::size_t p) {
        const double depth = p == 0 ? 0.15 : 0.3;
        return t < 0.003 ? 3 - depth * std::sin(std::numbers::pi * t / 0.003) : 3.0;
    };
    const auto r = run(e, CmpSignal::FuelRail);
    ASSERT_TRUE(r.ok()) << r.failure().message;
    EXPECT_EQ(lowestBar(*r, 1), 0u);
    expectOthersEqual(*r, 1, 0, 5);
    EXPECT_GT(r->bars[0][1], 0.5); // dips last milliseconds
    EXPECT_LT(r->bars[0][1], 3.5);

    e.shape = [](double, std::size_t) {
        return 3.0;
    };
    EXPECT_EQ(run(e, CmpSignal::FuelRail).error(), std::string(cmptext::kNoRailFeatures));
}

// Primary ignition on a divided probe: dwell (coil on), spark, a burn above the battery.
TEST(CylinderComparison, PrimaryIgnitionGivesBurnAndDwellTimes) {
    Engine e;
    e.rest = 14;
    constexpr double kDwell = 0.003;
    e.shape = [](double t, std::size_t p) {
        const double burn = p == 2 ? 0.0008 : 0.0015;
        const auto probe = [](double y) {
            return 14 + (y - 14) / 4;
        };
        if (t < kDwell)
            return probe(0.5);
        if (t < kDwell + 0.0001)
            return probe(300);
        if (t < kDwell + burn)
            return probe(40);
        return 14.0;
    };
    const auto r = run(e, CmpSignal::PrimaryIgnition);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->captions[0], "Время горения, мс");
    EXPECT_NEAR(r->bars[0][0], 1.5, 0.1);
    EXPECT_NEAR(r->bars[0][2], 0.8, 0.1);
    EXPECT_NEAR(r->bars[1][1], kDwell * 1000, 0.1);

    e.shape = [](double, std::size_t) {
        return 14.0;
    };
    EXPECT_EQ(run(e, CmpSignal::PrimaryIgnition).error(), std::string(cmptext::kNoPrimaryFeatures));
}

// Exhaust pipe at idle: one pulse per cylinder; the misfiring cylinder's is small.
TEST(CylinderComparison, ExhaustPulsesCountTheMisfires) {
    Engine e;
    e.rpm = 800;
    e.shape = [&e](double t, std::size_t p) {
        const double height = p == 3 ? 0.2 : 1.0;
        const double phase = t / e.eventGap();
        return phase < 0.5 ? height * std::sin(2 * std::numbers::pi * phase) : 0.0;
    };
    const auto r = run(e, CmpSignal::ExhaustPressure);
    ASSERT_TRUE(r.ok()) << r.failure().message;
    EXPECT_EQ(lowestBar(*r, 0), 3u);
    EXPECT_EQ(r->bars[1][3], static_cast<double>(r->frames.size()));
    EXPECT_EQ(r->bars[1][0], 0);

    CmpSettings six = settingsFor(CmpSignal::ExhaustPressure);
    six.order = {1, 5, 3, 6, 2, 4};
    const std::vector<double> x = e.samples();
    EXPECT_EQ(compareCylinders({x, kFs, 0, 0, ""}, six, e.marks()).error(),
              std::string(cmptext::kNoExhaustFeatures));
}

TEST(CylinderComparisonPieces, RegularityCutAndBatteryLevel) {
    std::vector<CmpFeature> f;
    for (double p : {0, 100, 200, 300, 400, 500, 640, 700})
        f.push_back({p});
    cutIrregular(f, 4);
    EXPECT_EQ(f.size(), 6u); // 500 -> 640 is 1.4 times the running interval

    std::vector<double> x(400, 5.0);
    x.insert(x.end(), 50, 13.0); // too short a run in range
    x.insert(x.end(), 30, 5.0);
    for (int i = 0; i < 200; ++i)
        x.push_back(14 + 0.2 * std::sin(i));
    const auto ub = batteryLevel(x, kFs);
    ASSERT_TRUE(ub.has_value());
    EXPECT_NEAR(*ub, 14, 0.1);
    EXPECT_FALSE(batteryLevel(std::vector<double>(500, 11.0), kFs));
}

} // namespace
} // namespace harvik::analysis
