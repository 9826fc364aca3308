// The cylinder efficacy on simulated crank sensors: a slow cylinder at idle and a cylinder with
// low compression while cranking show in their bars, on inductive and Hall wheels; the ring is
// calibrated on a uniform slow-down; every failure gives its message.

#include "analysis/efficacy_run.h"
#include "analysis/first_cylinder_marks.h"
#include "analysis/messages.h"
#include "analysis/ring_calibration.h"
#include "crank_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace harvik::analysis {
namespace {

using testing::CrankSamples;
using testing::sampleCrank;

// Sample rate for every simulated crank recording here, 100 000 samples a second, so one second of
// a recording is 100 000 samples.
constexpr double kRate = 100000;

// With `markers` set, the run takes those two sample positions as the marks instead of the mark
// channel; the manual-cycle test passes them in reverse order and gets them back sorted.
EfficacyInput inputOf(const CrankSamples& s,
                      std::optional<std::array<double, 2>> markers = std::nullopt) {
    return {s.crank, s.mark, false, s.fs, markers};
}

Result<EfficacyResult> analyse(const CrankSamples& s, EfficacySettings settings = {}) {
    return analyseEfficacy(inputOf(s), settings);
}

// The cylinder number must be among the bars, since the found iterator is dereferenced unchecked.
const CylinderEfficacy& cylinder(const EfficacyResult& r, int number) {
    return *std::find_if(r.bars.cylinders.begin(), r.bars.cylinders.end(),
                         [&](const CylinderEfficacy& c) { return c.cylinder == number; });
}

// A warning counts only if its text matches exactly.
bool warned(const EfficacyResult& r, std::string_view text) {
    return std::find(r.warnings.begin(), r.warnings.end(), text) != r.warnings.end();
}

// A Hall tooth is a whole sample: the engines turn at speeds whose cycle is not a whole number
// of samples, so that this rounding averages out over the cycles as on a real engine.
struct FaultCase {
    const char* engine;
    double seconds;
    double rpm;
    int faulty;
    // Member pointer choosing which bar the case judges: `idle` for engines at idle, `compression`
    // for cranking engines.
    double CylinderEfficacy::*bar;
};

class EfficacyFaults : public ::testing::TestWithParam<FaultCase> {};

// Each case runs the simulated engine, then requires that the faulty cylinder stands out below
// every healthy one and that the cycles were sorted into idle or run-down to match the bar being
// judged.
TEST_P(EfficacyFaults, TheFaultyCylindersBarIsLowestAndTheOthersAgree) {
    const FaultCase& c = GetParam();
    const auto r = analyse(sampleCrank(c.engine, kRate, c.seconds));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->ring, "60-2");
    EXPECT_TRUE(warned(*r, efficacy_text::kNotCalibrated)) << "a steady engine has no slow-down";
    ASSERT_EQ(r->bars.cylinders.size(), 4u);
    EXPECT_EQ(r->bars.cylinders[0].cylinder, 1) << "the sync cylinder first";
    // The chosen bar decides which cycle count must be non-zero: idle cases must have no run-down
    // cycles, and cranking cases no idle cycles.
    const bool idle = c.bar == &CylinderEfficacy::idle;
    EXPECT_EQ(r->bars.idleCycles > 0, idle);
    EXPECT_EQ(r->bars.runDownCycles > 0, !idle);
    EXPECT_EQ(r->bars.loadCycles, 0);
    std::vector<double> others;
    for (const CylinderEfficacy& cyl : r->bars.cylinders) {
        EXPECT_FALSE(cyl.acceleration.empty());
        if (cyl.cylinder != c.faulty)
            others.push_back(cyl.*c.bar);
    }
    const double lowestOther = *std::min_element(others.begin(), others.end());
    const double highestOther = *std::max_element(others.begin(), others.end());
    // The faulty bar must sit a fifth of the highest healthy bar below the lowest healthy one:
    // with healthy bars from 96 to 100 it must be under 96 − 20 = 76.
    EXPECT_LT(cylinder(*r, c.faulty).*c.bar, lowestOther - 0.2 * std::fabs(highestOther));
    EXPECT_NEAR(r->rpm, c.rpm, 2);
    // Idle bars of healthy cylinders must agree within 5 %, while compression bars are relative,
    // so the best cylinder reads exactly 100.
    if (idle)
        EXPECT_LT(highestOther - lowestOther, 0.05 * highestOther) << "healthy ones agree";
    else
        EXPECT_DOUBLE_EQ(highestOther, 100.0) << "the best cylinder shows 100";
}

// Scenario strings go to the simulator unchanged; idle cases record 3 s and cranking cases 6 s,
// and the rpm field gives the speed the result must report within 2 rpm.
INSTANTIATE_TEST_SUITE_P(
    Engines, EfficacyFaults,
    ::testing::Values(FaultCase{"slow4", 3, 800, 3, &CylinderEfficacy::idle},
                      FaultCase{"slow4,crank=hall,rpm=790", 3, 790, 3, &CylinderEfficacy::idle},
                      FaultCase{"idle4,slow=2,crank=hall,rpm=1010", 3, 1010, 2,
                                &CylinderEfficacy::idle},
                      FaultCase{"idle4,cranking=1,rpm=220,compression=2", 6, 220, 2,
                                &CylinderEfficacy::compression},
                      FaultCase{"idle4,cranking=1,rpm=235,compression=4,crank=hall", 6, 235, 4,
                                &CylinderEfficacy::compression}));

TEST(Efficacy, HealthyIdleFillsOnlyTheIdleBarsWithEqualValues) {
    const auto r = analyse(sampleCrank("idle4,crank=hall,rpm=790", kRate, 3));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_GT(r->bars.idleCycles, 15);
    EXPECT_EQ(r->bars.runDownCycles, 0);
    for (const CylinderEfficacy& c : r->bars.cylinders) {
        EXPECT_GT(c.idle, 0.5);
        EXPECT_NEAR(c.idle, r->bars.cylinders[0].idle, 0.02 * r->bars.cylinders[0].idle);
    }
    // The speed between teeth stays near 790 rpm, one point a tooth.
    EXPECT_EQ(r->speed.size() + 1, r->teeth);
    for (const SeriesPoint& p : r->speed)
        EXPECT_NEAR(p.value, 790, 60);
}

// Automatic advance must recover the simulated advance exactly; with it off the configured value,
// 3, is returned unchanged.
TEST(Efficacy, AutomaticAdvanceFindsTheTopDeadCentreToothOfASixtyMinusTwoRing) {
    for (double advance : {10.0, 25.0}) {
        const auto s = sampleCrank("idle4,crank=hall,advance=" + std::to_string(advance), kRate, 2);
        EfficacySettings settings;
        settings.automaticAdvance = true;
        const auto r = analyse(s, settings);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r->advance, advance);
        EXPECT_FALSE(r->advanceFailed);
        settings.automaticAdvance = false;
        settings.advance = 3;
        EXPECT_EQ(analyse(s, settings)->advance, 3);
    }
}

TEST(Efficacy, ManualCycleTakesTheTwoMarkersAsTheMarks) {
    const CrankSamples s = sampleCrank("slow4,crank=hall", kRate, 3);
    // At 800 rpm a 720° cycle takes 120 / 800 = 0.15 s, so the two markers lie exactly one cycle
    // apart.
    const double cycle = 0.15 * kRate;
    const auto r = analyseEfficacy(inputOf(s, std::array{2.3 * cycle, 1.3 * cycle}), {});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->marks, (std::vector<double>{1.3 * cycle, 2.3 * cycle}));
    EXPECT_EQ(r->ring, "60-2");
    EXPECT_FALSE(warned(*r, efficacy_text::kFewMarks));
}

TEST(Efficacy, FewMarksWarnButTheRunGoesOn) {
    // One second of idle gives fewer marks than `kEnoughMarks`; the run only warns and still fills
    // idle bars.
    const auto r = analyse(sampleCrank("idle4", kRate, 1));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_LT(r->marks.size(), kEnoughMarks);
    EXPECT_TRUE(warned(*r, efficacy_text::kFewMarks));
    EXPECT_GT(r->bars.idleCycles, 0);
}

// Each case breaks one input and must fail as bad input with its own text; only the too-short
// case's text is wrapped by `efficacyFailure`.
TEST(Efficacy, EveryFailureGivesItsMessage) {
    const CrankSamples idle = sampleCrank("idle4", kRate, 1);
    CrankSamples flat = idle;
    std::fill(flat.crank.begin(), flat.crank.end(), 0.75);
    CrankSamples unmarked = idle;
    std::fill(unmarked.mark.begin(), unmarked.mark.end(), 0);
    const CrankSamples brief = sampleCrank("idle4", kRate, 0.149);
    const auto size = static_cast<double>(idle.crank.size());
    struct Case {
        const char* what;
        EfficacyInput input;
        std::string message;
    };
    const Case cases[] = {
        {"too short", inputOf(brief), efficacyFailure(efficacy_text::kNotEnoughData)},
        {"flat crank", inputOf(flat), std::string(efficacy_text::kNoTooth)},
        {"no marks", inputOf(unmarked), std::string(efficacy_text::kNoMarks)},
        {"marker beyond the range", inputOf(idle, std::array{100.0, size + 10}),
         std::string(efficacy_text::kBadCycleBounds)},
        {"marker before the range", inputOf(idle, std::array{-5.0, 20000.0}),
         std::string(efficacy_text::kBadCycleBounds)},
    };
    for (const Case& c : cases) {
        const auto r = analyseEfficacy(c.input, {});
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error(), c.message) << c.what;
        EXPECT_EQ(r.kind(), ErrorKind::BadInput) << c.what;
    }
}

// The checks run in field order and the first failing one names the failure: all three false still
// reports the unsupported mode.
TEST(Efficacy, ChecksBeforeTheRunInOrder) {
    struct Case {
        EfficacyChecks checks;
        std::string_view text; // empty: passes
    };
    const Case cases[] = {
        {{true, true, true}, {}},
        {{false, false, false}, efficacy_text::kUnsupportedMode},
        {{true, false, false}, efficacy_text::kChannelsOff},
        {{true, true, false}, efficacy_text::kBadOrder},
    };
    for (const Case& c : cases) {
        const Status s = checkEfficacy(c.checks);
        EXPECT_EQ(s.ok(), c.text.empty());
        if (!s.ok()) {
            EXPECT_EQ(s.error(), efficacyFailure(c.text));
        }
    }
}

// Progress counts two passes over the samples, so the total is twice the sample count and the last
// report reaches it; a stop requested from inside the callback ends the run as Cancelled.
TEST(Efficacy, ReportsProgressOverBothPassesAndStopsWhenAsked) {
    const CrankSamples s = sampleCrank("idle4", kRate, 1);
    std::uint64_t done = 0, total = 0;
    const auto r = analyseEfficacy(inputOf(s), {}, {}, [&](std::uint64_t d, std::uint64_t t) {
        done = d;
        total = t;
    });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(total, 2 * s.crank.size());
    EXPECT_EQ(done, total);
    std::stop_source stop;
    const auto stopped =
        analyseEfficacy(inputOf(s), {}, stop.get_token(),
                        [&](std::uint64_t, std::uint64_t) { stop.request_stop(); });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.kind(), ErrorKind::Cancelled);
}

// Teeth of a 60-2 ring whose tooth 10 sits 0.4° late, turning with a uniform slow-down from
// 3400 rpm; marks every second revolution.
struct RunDown {
    std::vector<double> teeth, marks, angles;
};

// Builds a recording with constant deceleration so calibration has a slow-down to measure.
RunDown runDown(double fs) {
    RunDown out;
    // 3400 rpm is 3400 × 6 = 20 400 degrees a second.
    const double w0 = 3400 * 6.0, slowing = 1500 * 6.0; // degrees per second, and per second²
    // Solves angle = w0·t − slowing·t²/2 for t and scales to samples; after 14 turns (5040°) the
    // root's argument is still 416 160 000 − 90 720 000, well above zero.
    const auto timeOf = [&](double angle) {
        return (w0 - std::sqrt(w0 * w0 - 2 * slowing * angle)) / slowing * fs;
    };
    for (int turn = 0; turn < 14; ++turn) {
        // Only 58 of 60 slots hold a tooth, leaving the 12° gap that marks the 60-2 ring.
        for (int tooth = 0; tooth < 58; ++tooth) {
            const double angle = turn * 360.0 + tooth * 6.0 + (tooth == 10 ? 0.4 : 0.0);
            out.teeth.push_back(timeOf(angle));
            if (turn == 0)
                out.angles.push_back(angle);
        }
        // A mark 3° into every second turn gives one mark per 720° cycle.
        if (turn % 2 == 0)
            out.marks.push_back(timeOf(turn * 360.0 + 3.0));
    }
    return out;
}

// Calibration must recover tooth 10's extra 0.4° to within 0.05°, and closes the table with a 59th
// entry of 360.
TEST(RingCalibration, AUniformSlowDownGivesEveryToothsOwnAngle) {
    const RunDown r = runDown(kRate);
    const auto ring = calibrateRing(r.teeth, r.marks, kRate);
    ASSERT_TRUE(ring.ok()) << ring.error();
    EXPECT_TRUE(ring->calibrated);
    EXPECT_EQ(ring->teeth, 58);
    EXPECT_EQ(ring->text, "60-2");
    ASSERT_EQ(ring->angles.size(), 59u);
    for (std::size_t j = 0; j < 58; ++j)
        EXPECT_NEAR(ring->angles[j], r.angles[j], 0.05) << "tooth " << j;
    EXPECT_EQ(ring->angles[58], 360);
}

// Ten samples a degree at constant speed: a turn is 3600 samples and the marks, 1.5° into every
// second turn, fall 7200 samples apart. Without a slow-down, tooth 7's 1° offset is not measured
// and every angle stays at 10° a tooth.
TEST(RingCalibration, WithoutASlowDownTheAnglesAreNominal) {
    std::vector<double> teeth;
    for (int turn = 0; turn < 6; ++turn)
        for (int tooth = 0; tooth < 36; ++tooth)
            teeth.push_back((turn * 360.0 + tooth * 10.0 + (tooth == 7 ? 1.0 : 0.0)) * 10);
    const std::vector<double> marks{15, 7215, 14415};
    const auto ring = calibrateRing(teeth, marks, kRate);
    ASSERT_TRUE(ring.ok()) << ring.error();
    EXPECT_FALSE(ring->calibrated);
    EXPECT_EQ(ring->text, "36");
    for (std::size_t j = 0; j <= 36; ++j)
        EXPECT_DOUBLE_EQ(ring->angles[j], 10.0 * static_cast<double>(j));
    // Too few teeth between the marks for a revolution: no ring.
    EXPECT_EQ(calibrateRing(teeth, std::vector<double>{15, 25}, kRate).error(),
              efficacy_text::kUnknownRing);
}

} // namespace
} // namespace harvik::analysis
