// The analysis over simulated engines: every spark found where it fired, missing and weak
// sparks marked on their cylinder, cylinders named from the first-cylinder mark, parameters
// within the simulated values, and the run's lines for inverted, fast and flat signals.
#include "scenario_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace harvik::analysis {
namespace {

using testing::FiredSpark;
using testing::SampledScenario;

constexpr double kRate = 250000;
constexpr double kSeconds = 3;
constexpr std::int64_t kFewSamples = 4; // breakdown found within this of where it peaks
constexpr double kBreakdownRise = 8e-6; // the simulated spike peaks this long after firing
constexpr double kSparkPeriod = 0.0375; // seconds between sparks at 800 rpm on four cylinders
constexpr double kMissingShare = 0.05;  // a missing spark's place, in periods

int countKind(const std::vector<SecEvent>& events, EventKind kind) {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const SecEvent& e) { return e.Kind == kind; }));
}

bool hasLine(const ResultLines& lines, LineClass c, std::string_view text) {
    return std::any_of(lines.begin(), lines.end(), [&](const ResultLine& l) {
        return l.lineClass == c && l.text.find(text) != std::string::npos;
    });
}

// The fired spark nearest to an event.
const FiredSpark& nearestSpark(const SampledScenario& s, const SecEvent& e) {
    const auto at = [&](const FiredSpark& f) {
        return (f.seconds + kBreakdownRise) * s.fs;
    };
    return *std::min_element(s.sparks.begin(), s.sparks.end(),
                             [&](const FiredSpark& a, const FiredSpark& b) {
                                 return std::abs(at(a) - static_cast<double>(e.Position)) <
                                        std::abs(at(b) - static_cast<double>(e.Position));
                             });
}

struct ScenarioCase {
    const char* name;
    const char* engine;
    const char* order;
    int weakCylinder;    // 0: none
    int missingCylinder; // 0: none
};

void PrintTo(const ScenarioCase& c, std::ostream* out) {
    *out << c.engine;
}

class Scenarios : public ::testing::TestWithParam<ScenarioCase> {};

TEST_P(Scenarios, EverySparkFoundOnItsCylinderWithItsKind) {
    const ScenarioCase& c = GetParam();
    const SampledScenario s = testing::sampleScenario(c.engine, kRate, kSeconds);
    const testing::RunResult r = testing::runAnalysis(s, testing::generalSetup(kRate, c.order));
    ASSERT_GT(r.events.size(), 30u);
    EXPECT_EQ(r.events.front().Kind, EventKind::First);
    EXPECT_EQ(countKind(r.events, EventKind::TrackingLost), 0);
    // From the first event on, every fired spark is an event, in order.
    std::size_t fired = 0;
    while (s.sparks[fired].seconds * kRate < static_cast<double>(r.events.front().Position) - 10)
        ++fired;
    for (const SecEvent& e : r.events) {
        const FiredSpark& f = s.sparks[fired++];
        EXPECT_EQ(&nearestSpark(s, e), &f) << "event at " << e.Position;
        // A missing spark is placed a period after the last one; the crank slows down in a
        // misfiring stroke, so the spark it stands for would have come a little later.
        const double within =
            f.cylinder == c.missingCylinder ? kMissingShare * kRate * kSparkPeriod : kFewSamples;
        EXPECT_NEAR(static_cast<double>(e.Position), (f.seconds + kBreakdownRise) * kRate, within);
        EXPECT_EQ(e.cylinder, f.cylinder) << "event at " << e.Position;
        const EventKind expected = f.cylinder == c.missingCylinder ? EventKind::Missing
                                   : f.cylinder == c.weakCylinder  ? EventKind::Weak
                                   : &e == &r.events.front()       ? EventKind::First
                                                                   : EventKind::Spark;
        EXPECT_EQ(e.Kind, expected) << "event at " << e.Position;
    }
    EXPECT_GE(r.cycles.size(), 12u);
    for (const SecCycle& cycle : r.cycles)
        EXPECT_NEAR(cycle.rpm, 800, 60);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, Scenarios,
    ::testing::Values(ScenarioCase{"Idle4", "idle4", "1-3-4-2", 0, 0},
                      ScenarioCase{"Misfire4", "misfire4", "1-3-4-2", 0, 3},
                      ScenarioCase{"WeakSpark4", "weakspark4", "1-3-4-2", 2, 0},
                      ScenarioCase{"Idle6", "idle6,rpm=800", "1-5-3-6-2-4", 0, 0},
                      ScenarioCase{"OtherOrder", "idle4,order=1-2-4-3,seed=7", "1-2-4-3", 0, 0}));

TEST(SparkParameters, HealthySparksMeasureAsSimulated) {
    const SampledScenario s = testing::sampleScenario("idle4", kRate, kSeconds);
    const testing::RunResult r = testing::runAnalysis(s, testing::generalSetup(kRate));
    for (const SecEvent& e : r.events) {
        // 10 kV with a few percent between cylinders, 1 V per kV, sparks negative.
        EXPECT_LT(e.BreakdownVoltage, -8.5);
        EXPECT_GT(e.BreakdownVoltage, -11.0);
        // Burn of 1.5 ms after an 8 us rise, ending in the coil's ringing.
        EXPECT_NEAR(e.BurnTime * 1000.0 / kRate, 1.6, 0.15);
        // The burn line runs from 1.5 to 1.875 kV; the spike adds a little.
        EXPECT_LT(e.BurnVoltage, -1.5);
        EXPECT_GT(e.BurnVoltage, -2.0);
        // The coil is switched on 3 ms before the breakdown.
        EXPECT_NEAR(e.StorageTime * 1000.0 / kRate, 3.0, 0.1);
    }
}

TEST(SparkParameters, WeakSparksBreakDownLowerAndBurnShorter) {
    const SampledScenario s = testing::sampleScenario("weakspark4", kRate, kSeconds);
    const testing::RunResult r = testing::runAnalysis(s, testing::generalSetup(kRate));
    for (const SecEvent& e : r.events) {
        if (e.cylinder != 2)
            continue;
        EXPECT_GT(e.BreakdownVoltage, -2.0);
        EXPECT_LT(e.BurnTime * 1000.0 / kRate, 0.9);
    }
}

TEST(Sequencing, ASilentStretchGivesMissingSparksThenTrackingLostAndANewSequence) {
    struct Gap {
        double from, to; // seconds of silence
    };
    const Gap gaps[] = {{1.5, 1.54}, {1.5, 1.6}, {1.5, 1.75}};
    constexpr int kCylinders = 4; // more misses in a row than cylinders lose the tracking
    for (const Gap& gap : gaps) {
        SampledScenario s = testing::sampleScenario("idle4", kRate, kSeconds);
        const auto silenced = std::count_if(s.sparks.begin(), s.sparks.end(), [&](const auto& f) {
            return f.seconds > gap.from && f.seconds < gap.to;
        });
        const bool lost = silenced > kCylinders;
        ASSERT_GT(silenced, 0);
        std::fill(s.secondary.begin() + static_cast<std::ptrdiff_t>(gap.from * kRate),
                  s.secondary.begin() + static_cast<std::ptrdiff_t>(gap.to * kRate), 0.0);
        const testing::RunResult r = testing::runAnalysis(s, testing::generalSetup(kRate));
        int missing = 0;
        for (const SecEvent& e : r.events) {
            if (e.Kind == EventKind::Missing || e.Kind == EventKind::TrackingLost) {
                ++missing;
                EXPECT_GT(e.Position, gap.from * kRate);
                EXPECT_LT(e.Position, gap.to * kRate);
            }
        }
        EXPECT_EQ(missing, std::min<int>(static_cast<int>(silenced), kCylinders + 1)) << gap.to;
        EXPECT_EQ(countKind(r.events, EventKind::TrackingLost), lost ? 1 : 0) << gap.to;
        EXPECT_EQ(countKind(r.events, EventKind::First), lost ? 2 : 1) << gap.to;
        // Cycles never span the lost stretch.
        for (const SecCycle& cycle : r.cycles) {
            for (const CycleSlot& slot : cycle.slots)
                EXPECT_NE(r.events[slot.event].Kind, EventKind::TrackingLost);
        }
    }
}

TEST(RunLines, InvertedSignalIsTurnedOnceAndGivesTheSameEvents) {
    const SampledScenario upright = testing::sampleScenario("idle4", kRate, kSeconds);
    const SampledScenario inverted = testing::sampleScenario("idle4", kRate, kSeconds, 0.0123, -1);
    const testing::RunResult a = testing::runAnalysis(upright, testing::generalSetup(kRate));
    const testing::RunResult b = testing::runAnalysis(inverted, testing::generalSetup(kRate));
    EXPECT_FALSE(hasLine(a.lines, LineClass::Warning, text::kInverted));
    EXPECT_EQ(std::count(b.lines.begin(), b.lines.end(),
                         ResultLine{LineClass::Warning, std::string(text::kInverted)}),
              1);
    EXPECT_EQ(a.events, b.events);
    // Without automatic polarity the inverted signal yields nothing.
    analysis::AnalysisSetup fixed = testing::generalSetup(kRate);
    fixed.options.AutoPolarity = false;
    const testing::RunResult c = testing::runAnalysis(inverted, fixed);
    EXPECT_TRUE(c.events.empty());
    EXPECT_TRUE(hasLine(c.lines, LineClass::Information, text::kNoCycle));
}

TEST(RunLines, IdleSpeedOutsideTheRangeIsWarnedOnce) {
    struct Case {
        const char* engine;
        IdleSpeed idle;
        const char* warning; // empty: none
    };
    const Case cases[] = {
        {"idle4", {}, ""},
        {"cruise4",
         {},
         "Обороты холостого хода 2500 выходят за допустимые пределы 800 ± 200 об/мин."},
        {"idle4,rpm=1050", {}, "Обороты холостого хода 1050 выходят за допустимые пределы"},
        {"idle4,rpm=1050", {1000, 100}, ""},
    };
    for (const Case& c : cases) {
        const SampledScenario s = testing::sampleScenario(c.engine, kRate, 2);
        analysis::AnalysisSetup setup = testing::generalSetup(kRate);
        setup.idle = c.idle;
        const testing::RunResult r = testing::runAnalysis(s, setup);
        const auto warnings = std::count_if(r.lines.begin(), r.lines.end(), [](const auto& l) {
            return l.text.starts_with("Обороты холостого хода");
        });
        EXPECT_EQ(warnings, *c.warning ? 1 : 0) << c.engine;
        if (*c.warning) {
            EXPECT_TRUE(hasLine(r.lines, LineClass::Warning, c.warning)) << c.engine;
        }
    }
}

TEST(RunLines, NoiseOnlyNeverFindsACycle) {
    SampledScenario s = testing::sampleScenario("idle4", kRate, kSeconds);
    const sim::EngineSignals open(sim::parseScenario("idle4").value());
    for (std::size_t k = 0; k < s.secondary.size(); ++k)
        s.secondary[k] = 25 * open.inputVolts(5, static_cast<double>(k) / kRate); // 50 mV noise
    const testing::RunResult r = testing::runAnalysis(s, testing::generalSetup(kRate));
    EXPECT_TRUE(r.events.empty());
    EXPECT_TRUE(r.cycles.empty());
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0].prefixed(), "{i} Начало анализа: 12:00:00");
    EXPECT_EQ(r.lines[1], (ResultLine{LineClass::Information, std::string(text::kNoCycle)}));
    EXPECT_EQ(r.lines[2].prefixed(), "{i} Завершение анализа: 12:00:00");
}

} // namespace
} // namespace harvik::analysis
