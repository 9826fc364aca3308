// Engine scenarios: names and settings, signal periods, the 60-2 wheel, faults confined to one
// cylinder, the crank's speed over the strokes, and seeded noise.

#include "sim/engine_signals.h"
#include "sim/scenario.h"
#include "sim/wired_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace harvik::sim {
namespace {

// A spec that fails to parse is reported with its text and error. The `scenario ? … : …` check
// calls error() only on failure.
EngineSignals signalsFor(const std::string& spec) {
    auto scenario = parseScenario(spec);
    EXPECT_TRUE(scenario.ok()) << spec << ": " << (scenario ? "" : scenario.error());
    return EngineSignals(scenario.value());
}

// Times where the clean signal crosses `level` going down (falling) or up, sampled every `dt`.
std::vector<double> crossings(const EngineSignals& s, SignalKind kind, double level, bool falling,
                              double seconds, double dt = 2e-6) {
    std::vector<double> times;
    // A crossing is detected between two neighbouring samples and stamped with the later one's
    // time, so each time is at most dt late.
    double prev = s.clean(kind, 0);
    for (double t = dt; t < seconds; t += dt) {
        const double v = s.clean(kind, t);
        // The previous sample may sit exactly on the level, so a signal that touches it counts
        // once, not twice.
        if (falling ? (prev >= level && v < level) : (prev <= level && v > level))
            times.push_back(t);
        prev = v;
    }
    return times;
}

// Gives the n − 1 gaps between consecutive times; fewer than two times gives an empty list.
std::vector<double> intervals(const std::vector<double>& times) {
    std::vector<double> d;
    for (std::size_t i = 1; i < times.size(); ++i)
        d.push_back(times[i] - times[i - 1]);
    return d;
}

TEST(ScenarioParse, NamedScenarioIdle4) {
    auto s = parseScenario("idle4");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s->cylinderCount(), 4);
    EXPECT_EQ(s->rpm, 800);
    EXPECT_EQ(s->firingOrder, (std::vector<int>{1, 3, 4, 2}));
    EXPECT_EQ(s->fault, CylinderFault::None);
    // Input L carries the first-cylinder mark in this scenario.
    EXPECT_EQ(s->inputs[kInputLChannel], SignalKind::FirstCylinderMark);
}

// Settings after the name override it, and a six-entry order makes the engine six-cylinder, which
// lets misfire=6 parse.
TEST(ScenarioParse, SettingsOverrideTheNamedScenario) {
    auto s = parseScenario("idle4,rpm=1200,order=1-5-3-6-2-4,misfire=6,seed=7,noise=0");
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s->rpm, 1200);
    EXPECT_EQ(s->cylinderCount(), 6);
    EXPECT_EQ(s->fault, CylinderFault::Misfire);
    EXPECT_EQ(s->faultCylinder, 6);
    EXPECT_EQ(s->noiseSeed, 7u);
    EXPECT_EQ(s->noiseLevel, 0.0);
}

// Each spec must fail with an error message. The cases are an empty spec, an unknown name, a
// non-numeric rpm, rpm 20, a cylinder beyond the count, a repeated cylinder, and 1-3-4 (unlike
// 1-2-3, which the period tests accept). The rest are 13 cylinders, an unknown key, a key with no
// value, an unknown crank kind and cranking=2.
TEST(ScenarioParse, RejectsBadSpecs) {
    for (const char* spec :
         {"", "idle5", "idle4,rpm=fast", "idle4,rpm=20", "idle4,misfire=5", "idle4,order=1-2-2-3",
          "idle4,order=1-3-4", "idle4,colour=red", "idle4,rpm",
          "idle4,order=1-2-3-4-5-6-7-8-9-10-11-12-13", "idle4,crank=optical", "idle4,cranking=2"}) {
        auto s = parseScenario(spec);
        EXPECT_FALSE(s.ok()) << spec;
        // error() is only read on a failed result.
        if (!s.ok()) {
            EXPECT_FALSE(s.error().empty());
        }
    }
}

// crank4 implies cranking at 220 rpm with an inductive sensor. idle4 can reach the same state
// through settings and choose a Hall sensor.
TEST(ScenarioParse, CrankingAndTheCrankSensorKind) {
    const auto crank = parseScenario("crank4");
    ASSERT_TRUE(crank.ok());
    EXPECT_TRUE(crank->cranking);
    EXPECT_EQ(crank->rpm, 220);
    EXPECT_EQ(crank->crankSensor, CrankSensorKind::Inductive);
    const auto hall = parseScenario("idle4,cranking=1,crank=hall,rpm=250");
    ASSERT_TRUE(hall.ok());
    EXPECT_TRUE(hall->cranking);
    EXPECT_EQ(hall->crankSensor, CrankSensorKind::Hall);
    EXPECT_FALSE(parseScenario("idle4")->cranking);
}

TEST(ScenarioParse, EveryListedNameParses) {
    for (const std::string& name : scenarioNames())
        EXPECT_TRUE(parseScenario(name).ok()) << name;
}

struct PeriodCase {
    const char* spec;
    double rpm;
    int cylinders;
};

class SignalPeriod : public ::testing::TestWithParam<PeriodCase> {};

// A four-stroke cycle is two turns, 120 / rpm seconds. At 800 rpm that is 0.15 s, so four
// cylinders spark every 37.5 ms. The 4 µs tolerance is two 2 µs samples.
TEST_P(SignalPeriod, SparksComeEveryCycleOverCylinders) {
    const PeriodCase& c = GetParam();
    const EngineSignals s = signalsFor(std::string(c.spec) + ",noise=0");
    const double cycle = 120.0 / c.rpm;
    // Two cycles plus 10 ms guarantee at least two sparks per cylinder.
    const auto sparks = crossings(s, SignalKind::SecondaryIgnition, -5.0, true, 2 * cycle + 0.01);
    ASSERT_GE(sparks.size(), static_cast<std::size_t>(2 * c.cylinders));
    for (double d : intervals(sparks))
        EXPECT_NEAR(d, cycle / c.cylinders, 4e-6);
    // Primary ignition is timed on rising crossings of 100 V and must keep the same spacing as the
    // sparks.
    const auto primary = crossings(s, SignalKind::PrimaryIgnition, 100.0, false, 2 * cycle);
    for (double d : intervals(primary))
        EXPECT_NEAR(d, cycle / c.cylinders, 4e-6);
}

// Mark, cam, pressure and injector each rise through their level once per cycle. Three cycles at 5
// µs steps give at least two edges, and the 10 µs tolerance is two steps.
TEST_P(SignalPeriod, MarkCamAndPressureComeOncePerCycle) {
    const PeriodCase& c = GetParam();
    const EngineSignals s = signalsFor(std::string(c.spec) + ",noise=0");
    const double cycle = 120.0 / c.rpm;
    for (auto [kind, level] :
         {std::pair{SignalKind::FirstCylinderMark, 2.5}, std::pair{SignalKind::CamSensor, 2.5},
          std::pair{SignalKind::CylinderPressure, 1.2}, std::pair{SignalKind::Injector, 6.0}}) {
        const auto edges = crossings(s, kind, level, false, 3 * cycle, 5e-6);
        ASSERT_GE(edges.size(), 2u) << static_cast<int>(kind);
        for (double d : intervals(edges))
            EXPECT_NEAR(d, cycle, 1e-5) << static_cast<int>(kind);
    }
}

// The cases cover 4, 6 and 8 cylinders, a high speed, and a three-cylinder firing order.
INSTANTIATE_TEST_SUITE_P(Scenarios, SignalPeriod,
                         ::testing::Values(PeriodCase{"idle4", 800, 4}, PeriodCase{"idle6", 750, 6},
                                           PeriodCase{"idle8", 700, 8},
                                           PeriodCase{"idle4,rpm=3000", 3000, 4},
                                           PeriodCase{"idle4,order=1-2-3", 800, 3}));

TEST(CrankWheel, FiftyEightTeethAndOneGapPerTurn) {
    const EngineSignals s = signalsFor("idle4,noise=0");
    // At 800 rpm one turn takes 75 ms, so the 60 tooth positions are 1.25 ms apart.
    const double turn = 60.0 / 800;
    // Tooth centres: rising crossings of zero, after the signal went well below zero.
    std::vector<double> teeth;
    bool armed = false;
    double prev = 0;
    for (double t = 0; t < 4 * turn; t += 1e-6) {
        const double v = s.clean(SignalKind::CrankSensor, t);
        // A tooth counts only after the signal has swung below −0.3 V. A wiggle around zero
        // between teeth therefore cannot be counted twice.
        armed = armed || v < -0.3;
        if (armed && prev <= 0 && v > 0) {
            teeth.push_back(t);
            armed = false;
        }
        prev = v;
    }
    const auto d = intervals(teeth);
    const double pitch = turn / 60;
    std::vector<std::size_t> gaps;
    for (std::size_t i = 0; i < d.size(); ++i) {
        // Two missing teeth leave one interval of three pitches, 3.75 ms at 800 rpm. Anything over
        // two pitches is taken as that gap.
        if (d[i] > 2 * pitch) {
            gaps.push_back(i);
            EXPECT_NEAR(d[i], 3 * pitch, 0.1 * pitch);
        } else {
            EXPECT_NEAR(d[i], pitch, 0.1 * pitch);
        }
    }
    // Four turns give at least three gaps. Each turn has 58 intervals (57 tooth intervals and the
    // gap), so gap indices differ by 58.
    ASSERT_GE(gaps.size(), 3u);
    for (std::size_t i = 1; i < gaps.size(); ++i)
        EXPECT_EQ(gaps[i] - gaps[i - 1], 58u) << "teeth between two gaps";
}

TEST(CrankWheel, TwentiethToothAfterTheGapIsAtTopDeadCentre) {
    const EngineSignals s = signalsFor("idle4,noise=0");
    // The tooth centre is a rising zero crossing; at angle 0 the signal rises through zero.
    const double tdc = s.timing().timeOfAngle(0.0) + s.timing().cycleSeconds();
    EXPECT_LT(s.clean(SignalKind::CrankSensor, tdc - 2e-5), 0);
    EXPECT_GT(s.clean(SignalKind::CrankSensor, tdc + 2e-5), 0);
    // 19 teeth (114°) earlier is the first tooth after the gap: before it, the gap's high swing.
    const double gapMiddle = s.timing().timeOfAngle(-114.0 - 9.0) + s.timing().cycleSeconds();
    EXPECT_GT(s.clean(SignalKind::CrankSensor, gapMiddle), 1.5);
}

// The crank's speed at a cycle angle, rpm.
double rpmAt(const EngineSignals& s, double angle) {
    // Times the crank over 2° centred on the angle. If the span crosses the cycle end, the
    // difference goes negative and one cycle is added.
    double dt = s.timing().timeOfAngle(angle + 1) - s.timing().timeOfAngle(angle - 1);
    if (dt <= 0)
        dt += s.timing().cycleSeconds();
    // 2° is 2/360 of a turn, so rpm = (2/360) / dt × 60 = 2/6/dt. At 800 rpm, dt is about 416.7
    // µs.
    return 2.0 / 6.0 / dt;
}

// Per-cylinder measures a fault may change.
struct CylinderMeasures {
    double breakdown;    // most negative secondary volts around the cylinder's spark
    double segment;      // seconds from its top dead centre to the next one
    double pressurePeak; // highest pressure volts around its top dead centre
    double strokeGain;   // rpm the crank gains from its top dead centre to the next one
};

CylinderMeasures measure(const EngineSignals& s, int cylinder) {
    // Breakdown starts at 0 and only falls, so a cylinder with no spark measures near 0. The
    // pressure peak likewise only rises from 0.
    CylinderMeasures m{0, 0, 0, 0};
    const double cycle = s.timing().cycleSeconds();
    // The spark time is moved one whole cycle on, to the same point in the next cycle.
    const double spark = s.sparkTime(cylinder) + cycle;
    for (double t = spark - 1e-4; t < spark + 5e-4; t += 1e-6)
        m.breakdown = std::min(m.breakdown, s.clean(SignalKind::SecondaryIgnition, t));
    const double tdc = s.topDeadCentre(cylinder);
    const double from = s.timing().timeOfAngle(tdc);
    double to = s.timing().timeOfAngle(tdc + s.timing().segmentDegrees());
    // The next top dead centre can fall in the following cycle, which makes the raw end time
    // earlier than the start.
    if (to <= from)
        to += cycle;
    m.segment = to - from;
    m.strokeGain = rpmAt(s, tdc + s.timing().segmentDegrees()) - rpmAt(s, tdc);
    // The pressure peak is searched ±5 ms around top dead centre, one cycle on, in 10 µs steps.
    for (double t = from + cycle - 5e-3; t < from + cycle + 5e-3; t += 1e-5)
        m.pressurePeak = std::max(m.pressurePeak, s.clean(SignalKind::CylinderPressure, t));
    return m;
}

struct FaultCase {
    const char* setting; // appended to "idle4,noise=0"
    int cylinder;
    // A pointer to the measure that the fault must move on its own cylinder.
    double CylinderMeasures::*changed;
};

class CylinderFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CylinderFaults, ChangeTheirCylinderOnly) {
    const FaultCase& c = GetParam();
    // Both engines get the same pressure setting, naming the faulted cylinder, so their pressure
    // peaks are compared like for like.
    const std::string watched = ",pressure=" + std::to_string(c.cylinder);
    const EngineSignals healthy = signalsFor("idle4,noise=0" + watched);
    const EngineSignals faulty = signalsFor(std::string("idle4,noise=0") + c.setting + watched);
    for (int cylinder = 1; cylinder <= 4; ++cylinder) {
        const CylinderMeasures h = measure(healthy, cylinder);
        const CylinderMeasures f = measure(faulty, cylinder);
        // Only breakdown is compared on the other cylinders. Segment timing and crank speed are
        // shared, so a fault anywhere can shift them.
        if (cylinder != c.cylinder) {
            // The crank is shared: only the signals of the cylinder itself stay the same.
            EXPECT_NEAR(f.breakdown, h.breakdown, 1e-9) << "cylinder " << cylinder;
        } else {
            // The chosen measure must change by more than 1 % of its healthy value.
            EXPECT_GT(std::abs(f.*c.changed - h.*c.changed), 0.01 * std::abs(h.*c.changed))
                << "cylinder " << cylinder;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CylinderFaults,
    ::testing::Values(FaultCase{",misfire=3", 3, &CylinderMeasures::breakdown},
                      FaultCase{",weak=2", 2, &CylinderMeasures::breakdown},
                      FaultCase{",compression=4", 4, &CylinderMeasures::pressurePeak},
                      FaultCase{",slow=3", 3, &CylinderMeasures::strokeGain},
                      FaultCase{",misfire=1", 1, &CylinderMeasures::strokeGain}));

TEST(CylinderFaults, MisfireLeavesNoSparkAndSlowCylinderTakesLonger) {
    const EngineSignals misfire = signalsFor("misfire4,noise=0");
    // A misfire leaves the faulted cylinder above −1 V, while a firing one falls below −8 V.
    EXPECT_GT(measure(misfire, 3).breakdown, -1.0);
    EXPECT_LT(measure(misfire, 1).breakdown, -8.0);
    const EngineSignals slow = signalsFor("slow4,noise=0");
    EXPECT_GT(measure(slow, 3).segment, 1.01 * measure(slow, 1).segment);
    const EngineSignals weak = signalsFor("weakspark4,noise=0");
    // Breakdown is negative, so "greater than 60 % of cylinder 1" means a weaker spark on cylinder
    // 2.
    EXPECT_GT(measure(weak, 2).breakdown, 0.6 * measure(weak, 1).breakdown);
}

// Where the crank is slowest and fastest over a cycle, and its mean.
struct SpeedRange {
    // lowest starts at 1e9 so the first sample always replaces it.
    double lowest = 1e9, highest = 0;
    double lowestAngle = 0;
};

SpeedRange speedRange(const EngineSignals& s) {
    SpeedRange r;
    // The cycle is sampled every 0.5°, 1440 points over 720°.
    for (double a = 0; a < 720; a += 0.5) {
        const double rpm = rpmAt(s, a);
        if (rpm < r.lowest) {
            r.lowest = rpm;
            r.lowestAngle = a;
        }
        r.highest = std::max(r.highest, rpm);
    }
    return r;
}

TEST(CrankSpeed, AWeakCylinderSlowsTheCrankInItsStrokeAndTheOthersSpeedItUp) {
    struct Case {
        const char* engine;
        int weak; // the cylinder whose stroke loses speed
    };
    for (const Case& c : {Case{"slow4,noise=0", 3}, Case{"misfire4,noise=0", 3},
                          Case{"idle4,slow=2,order=1-2-4-3", 2}}) {
        const EngineSignals s = signalsFor(c.engine);
        for (int cylinder : s.scenario().firingOrder) {
            const CylinderMeasures m = measure(s, cylinder);
            // The weak cylinder's stroke must lose more than 5 rpm, and every other stroke must
            // gain more than 1 rpm.
            if (cylinder == c.weak)
                EXPECT_LT(m.strokeGain, -5.0) << c.engine << " cylinder " << cylinder;
            else
                EXPECT_GT(m.strokeGain, 1.0) << c.engine << " cylinder " << cylinder;
        }
    }
    // Healthy, every stroke ends at the speed it started with.
    const EngineSignals healthy = signalsFor("idle4,noise=0");
    for (int cylinder = 1; cylinder <= 4; ++cylinder)
        EXPECT_NEAR(measure(healthy, cylinder).strokeGain, 0.0, 0.5) << "cylinder " << cylinder;
}

TEST(CrankSpeed, CrankingRipplesWithTheCompressionOfEachCylinder) {
    const EngineSignals s = signalsFor("crank4,noise=0");
    // At 220 rpm the cycle lasts 120 / 220 ≈ 0.545 s.
    EXPECT_NEAR(s.timing().cycleSeconds(), 120.0 / 220, 1e-9);
    const SpeedRange r = speedRange(s);
    // A starter's speed dips by tens of rpm into every compression.
    EXPECT_GT(r.highest - r.lowest, 0.1 * 220);
    EXPECT_LT(r.highest - r.lowest, 0.5 * 220);
    // This passes when the slowest angle lies within 5° either side of a multiple of 180°. For
    // example, 178° gives 183 mod 180 = 3, which passes, but 8° gives 13, which fails.
    EXPECT_NEAR(std::fmod(r.lowestAngle + 5, 180.0), 5, 5) << "slowest at a top dead centre";

    // A cylinder with low compression brakes the crank less before its top dead centre.
    const EngineSignals weak = signalsFor("crank4,noise=0,compression=2");
    const auto dip = [&](int cylinder) {
        const double tdc = weak.topDeadCentre(cylinder);
        // The drop in speed from 90° before top dead centre to top dead centre itself.
        return rpmAt(weak, tdc - 90) - rpmAt(weak, tdc);
    };
    for (int cylinder : {1, 3, 4}) {
        // Cylinder 2's dip must be less than two thirds of each other cylinder's, but still
        // positive.
        EXPECT_GT(dip(cylinder), 1.5 * dip(2)) << "cylinder " << cylinder;
        EXPECT_GT(dip(2), 0.0);
    }
}

TEST(CrankSensor, HallSensorIsHighOverHalfOfEveryPresentTooth) {
    const EngineSignals s = signalsFor("idle4,noise=0,crank=hall");
    const double turn = 60.0 / 800;
    const auto falling = crossings(s, SignalKind::CrankSensor, 2.5, true, 2 * turn);
    // Two turns have 116 present teeth, each with one falling edge; one edge more or less is
    // allowed at the window ends.
    EXPECT_NEAR(static_cast<double>(falling.size()), 2 * 58, 1);
    // A tooth's falling edge is at its angle: the 20th after the gap at top dead centre.
    const double tdc = s.timing().timeOfAngle(0.0) + s.timing().cycleSeconds();
    // High before top dead centre and low after it, so the falling edge marks the tooth's angle.
    EXPECT_GT(s.clean(SignalKind::CrankSensor, tdc - 2e-5), 2.5);
    EXPECT_LT(s.clean(SignalKind::CrankSensor, tdc + 2e-5), 2.5);
}

TEST(Noise, SameSeedSameSamplesOtherSeedOtherSamples) {
    const EngineSignals a = signalsFor("idle4,seed=5");
    const EngineSignals b = signalsFor("idle4,seed=5");
    const EngineSignals c = signalsFor("idle4,seed=6");
    int differing = 0;
    for (int i = 0; i < 1000; ++i) {
        const double t = 1e-5 * i;
        for (int input = 0; input < kInputCount; ++input) {
            EXPECT_EQ(a.inputVolts(input, t), b.inputVolts(input, t));
            // Counts how many of the 1000 × kInputCount samples differ between seeds 5 and 6; it
            // must exceed 8900.
            differing += a.inputVolts(input, t) != c.inputVolts(input, t);
        }
    }
    EXPECT_GT(differing, 8900);
}

TEST(Noise, LevelScalesTheSpreadAroundTheCleanSignal) {
    const EngineSignals quiet = signalsFor("idle4,noise=0");
    const EngineSignals noisy = signalsFor("idle4,noise=10");
    // Noise level 10 at 2 mV per unit should give a 20 mV spread.
    const int openInput = 5; // not wired: 0 V plus 2 mV of noise per level unit
    double sum = 0, sumSquares = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double t = 3e-6 * i;
        EXPECT_EQ(quiet.inputVolts(openInput, t), 0.0);
        const double v = noisy.inputVolts(openInput, t);
        sum += v;
        sumSquares += v * v;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.0, 0.002);
    // The spread is the standard deviation, sqrt(E[v²] − mean²), which must be 20 ± 2 mV.
    EXPECT_NEAR(std::sqrt(sumSquares / n - mean * mean), 0.02, 0.002);
}

// What the scenario wires, as a person setting up the channels sees it: every wired input with
// its signal's name and a peak the signal really reaches; open inputs left out.
TEST(WiredSignals, NameEveryWiredInputWithItsPeak) {
    auto scenario = parseScenario("idle4");
    ASSERT_TRUE(scenario.ok());
    const std::vector<WiredSignal> wired = wiredSignals(scenario.value());
    std::vector<int> inputs;
    for (const WiredSignal& s : wired) {
        SCOPED_TRACE(s.input);
        inputs.push_back(s.input);
        EXPECT_EQ(s.kind, scenario.value().inputs[s.input]);
        EXPECT_EQ(s.name, signalName(s.kind));
        EXPECT_FALSE(s.name.empty());
        EXPECT_GT(s.peakVolts, 0.5);
    }
    // Inputs 5 and 6 are open and are left out of the list.
    EXPECT_EQ(inputs, (std::vector<int>{0, 1, 2, 3, 4, 7, kInputLChannel}));
    const auto peakOf = [&](SignalKind kind) {
        for (const WiredSignal& s : wired)
            if (s.kind == kind)
                return s.peakVolts;
        // A kind that is not wired gives a peak of 0.
        return 0.0;
    };
    // The mark is a 5 V pulse; the sparks' breakdown reaches several kilovolts (1 V per kV).
    EXPECT_NEAR(peakOf(SignalKind::FirstCylinderMark), 5, 0.5);
    EXPECT_GT(peakOf(SignalKind::SecondaryIgnition), 5);
    // 120 / 800 = 0.15 s per cycle.
    EXPECT_NEAR(engineCycleSeconds(scenario.value()), 0.15, 1e-9); // 800 rpm
}

} // namespace
} // namespace harvik::sim
