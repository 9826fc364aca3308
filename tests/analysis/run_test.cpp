// The run itself: identical results however the samples arrive, through the stream decoder as
// through memory, the first-cylinder pulses in either coding, runs without a sync input, the
// single-cylinder and contiguous modes, progress and stopping.
#include "analysis/stream_reader.h"
#include "scenario_samples.h"
#include "sim_recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace harvik::analysis {
namespace {

constexpr double kRate = 250000;

struct Outcome {
    std::vector<SecEvent> events;
    std::vector<SecCycle> cycles;
    bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(const AnalysisRun& run) {
    return {run.analysis().events(), run.analysis().cycles()};
}

// Live: the recording grows by `step` samples per notification.
Outcome liveRun(SampleReader& reader, const AnalysisSetup& setup, std::uint64_t step) {
    AnalysisRun run(setup, reader);
    const std::uint64_t total = reader.available();
    for (std::uint64_t upTo = step; upTo < total + step; upTo += step)
        EXPECT_TRUE(run.advanceTo(std::min(upTo, total)).ok());
    run.finish();
    return outcomeOf(run);
}

TEST(BlockSplit, OneBlockFullBlocksAndSmallLiveBlocksGiveTheSameResults) {
    // Inverted, so that the restart from the first sample is part of every split.
    const auto s = testing::sampleScenario("misfire4", kRate, 3, 0.0123, -1);
    MemorySampleReader reader(s.secondary, {}, s.mark);
    const AnalysisSetup setup = testing::generalSetup(kRate);
    AnalysisRun whole(setup, reader, reader.available());
    ASSERT_TRUE(whole.advanceTo(reader.available()).ok());
    whole.finish();
    const Outcome reference = outcomeOf(whole);
    ASSERT_GT(reference.events.size(), 50u);
    ASSERT_GT(reference.cycles.size(), 12u);
    EXPECT_TRUE(whole.inverted());
    for (std::uint64_t step : {std::uint64_t{131072}, std::uint64_t{4099}, std::uint64_t{997}})
        EXPECT_EQ(liveRun(reader, setup, step), reference) << step;
}

TEST(BlockSplit, TheStreamDecoderFeedsTheSameSparks) {
    const auto s = testing::sampleScenario("idle4", kRate, 3);
    const testing::SimStream stream = testing::encodeStream(s.secondary, s.mark, kRate);
    MemoryStreamSource source(stream.bytes, stream.bytes.size());
    StreamSampleReader decoded(stream.header, source, testing::kSecondaryChannel, std::nullopt,
                               true, stream.header.RecordedSamples);
    MemorySampleReader memory(s.secondary, {}, s.mark);
    const AnalysisSetup setup = testing::generalSetup(kRate);
    const Outcome a = liveRun(decoded, setup, 50000);
    const Outcome b = liveRun(memory, setup, 50000);
    ASSERT_EQ(a.events.size(), b.events.size());
    for (std::size_t k = 0; k < a.events.size(); ++k) {
        EXPECT_NEAR(a.events[k].Position, b.events[k].Position, 2);
        EXPECT_EQ(a.events[k].cylinder, b.events[k].cylinder);
        EXPECT_EQ(a.events[k].Kind, b.events[k].Kind);
    }
}

TEST(Progress, ReportsEveryBlockAndStopsWhenAsked) {
    const auto s = testing::sampleScenario("idle4", kRate, 1.2);
    MemorySampleReader reader(s.secondary, {}, s.mark);
    AnalysisRun run(testing::generalSetup(kRate), reader);
    std::stop_source stop;
    std::vector<std::uint64_t> done;
    ASSERT_TRUE(run.advanceTo(reader.available(), stop.get_token(),
                              [&](auto d, auto total) {
                                  done.push_back(d);
                                  EXPECT_EQ(total, reader.available());
                                  if (done.size() == 2)
                                      stop.request_stop();
                              })
                    .ok());
    EXPECT_EQ(done, (std::vector<std::uint64_t>{kBlockSamples, 2 * kBlockSamples}));
    EXPECT_EQ(run.analysis().samples(), static_cast<std::int64_t>(2 * kBlockSamples));
}

class FailingReader final : public SampleReader {
public:
    std::uint64_t available() override { return 1000000; }
    Status read(std::uint64_t, std::uint64_t, ChannelBlock&) override {
        return Error::file("gone");
    }
};

TEST(Progress, AReadFailureEndsTheRunWithItsLine) {
    FailingReader reader;
    AnalysisRun run(testing::generalSetup(kRate), reader);
    EXPECT_FALSE(run.advanceTo(reader.available()).ok());
    const ResultLines lines = run.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].prefixed(),
              "(!) Аварийное завершение процесса анализа. " + std::string(text::kReadFailed));
}

// Every event carries the cylinder of the spark fired nearest to it.
void expectCylindersOfNearestSparks(const testing::SampledScenario& s,
                                    const std::vector<SecEvent>& events, const std::string& label) {
    for (const SecEvent& e : events) {
        const double seconds = static_cast<double>(e.Position) / s.fs;
        const auto& f =
            *std::min_element(s.sparks.begin(), s.sparks.end(), [&](const auto& a, const auto& b) {
                return std::abs(a.seconds - seconds) < std::abs(b.seconds - seconds);
            });
        ASSERT_EQ(e.cylinder, f.cylinder) << label << " at " << e.Position;
    }
}

// Input L recoded: analogue codes around 128 with the mark high or low, or the logic level
// inverted (negative pulses).
enum class MarkCoding { LogicPositive, LogicNegative, AnaloguePositive, AnalogueNegative };

TEST(FirstCylinderMark, EveryCodingNamesTheCylinders) {
    const auto s = testing::sampleScenario("idle4", kRate, 3);
    for (MarkCoding coding : {MarkCoding::LogicPositive, MarkCoding::LogicNegative,
                              MarkCoding::AnaloguePositive, MarkCoding::AnalogueNegative}) {
        // Analogue pulses count when longer than 1 ms: the 1 ms mark is held 0.5 ms longer.
        const bool analogue =
            coding == MarkCoding::AnaloguePositive || coding == MarkCoding::AnalogueNegative;
        const auto hold = static_cast<std::size_t>(analogue ? 0.0005 * kRate : 0);
        std::vector<std::uint8_t> l(s.mark.size());
        std::size_t lastOn = 0;
        for (std::size_t k = 0; k < l.size(); ++k) {
            if (s.mark[k] != 0)
                lastOn = k + hold;
            const bool on = s.mark[k] != 0 || (lastOn > hold && k <= lastOn);
            constexpr std::uint8_t kCodes[4][2] = {{0, 1}, {1, 0}, {128, 210}, {128, 40}};
            l[k] = kCodes[static_cast<int>(coding)][on ? 1 : 0];
        }
        AnalysisSetup setup = testing::generalSetup(kRate);
        setup.lAnalogue = analogue;
        MemorySampleReader reader(s.secondary, {}, l);
        const Outcome out = liveRun(reader, setup, kBlockSamples);
        ASSERT_GT(out.events.size(), 40u);
        expectCylindersOfNearestSparks(s, out.events,
                                       "coding " + std::to_string(static_cast<int>(coding)));
    }
}

TEST(FirstCylinderMark, AMarkStartingWithTheSparkOrJustBeforeItNamesTheCylinders) {
    // The simulated mark starts with the first cylinder's spark, as a clamp on its lead sees
    // it; a mark from a sensor ahead of the spark starts a little before it, and one sampled
    // late a few samples after the spark's start, still within its breakdown.
    struct Case {
        const char* name;
        double shiftSeconds; // the mark moved by this (negative: earlier)
    };
    const Case cases[] = {{"with the spark", 0},
                          {"half a millisecond before", -0.5e-3},
                          {"one sample before", -1 / kRate},
                          {"a few samples after", 5 / kRate}};
    struct Engine {
        const char* engine;
        const char* order;
    };
    // A misfire on the first cylinder leaves its mark with no spark at it.
    for (const Engine& engine :
         {Engine{"idle4", "1-3-4-2"}, Engine{"misfire4,misfire=1", "1-3-4-2"},
          Engine{"idle6,rpm=800", "1-5-3-6-2-4"}}) {
        const auto s = testing::sampleScenario(engine.engine, kRate, 3);
        for (const Case& c : cases) {
            const auto shift = static_cast<std::ptrdiff_t>(std::lround(c.shiftSeconds * kRate));
            std::vector<std::uint8_t> l(s.mark.size(), 0);
            for (std::size_t k = 0; k < l.size(); ++k) {
                const auto from = static_cast<std::ptrdiff_t>(k) - shift;
                if (from >= 0 && from < static_cast<std::ptrdiff_t>(l.size()))
                    l[k] = s.mark[static_cast<std::size_t>(from)];
            }
            MemorySampleReader reader(s.secondary, {}, l);
            const Outcome out =
                liveRun(reader, testing::generalSetup(kRate, engine.order), kBlockSamples);
            const std::string label = std::string(engine.engine) + ", " + c.name;
            ASSERT_GT(out.events.size(), 40u) << label;
            expectCylindersOfNearestSparks(s, out.events, label);
        }
    }
}

TEST(FirstCylinderMark, WithoutASyncInputCyclesStartAtTheFirstSpark) {
    const auto s = testing::sampleScenario("idle4", kRate, 3);
    AnalysisSetup setup = testing::generalSetup(kRate);
    setup.syncUsable = false;
    setup.options.CalcWithLfc = false;
    MemorySampleReader reader(s.secondary, {}, {});
    const Outcome out = liveRun(reader, setup, kBlockSamples);
    ASSERT_FALSE(out.cycles.empty());
    EXPECT_EQ(out.cycles.front().slots.front().event, 0u);
    for (const SecEvent& e : out.events)
        EXPECT_EQ(e.cylinder, 0);
    for (const SecCycle& c : out.cycles) {
        ASSERT_EQ(c.slots.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(out.events[c.slots[k].event].orderPosition, static_cast<int>(k));
    }
}

TEST(Cycles, WindowsFollowEachOtherAndTheLastEventClosesNoCycle) {
    const auto s = testing::sampleScenario("idle4", kRate, 3);
    MemorySampleReader reader(s.secondary, {}, s.mark);
    AnalysisSetup setup = testing::generalSetup(kRate);
    setup.prm.SparkAngle = 10;
    const Outcome out = liveRun(reader, setup, kBlockSamples);
    ASSERT_FALSE(out.cycles.empty());
    // Every cycle needs the first spark of the next one for its speed and last window.
    EXPECT_LT(out.cycles.back().slots.back().event + 1, out.events.size());
    for (const SecCycle& c : out.cycles) {
        EXPECT_EQ(out.events[c.slots.front().event].cylinder, 1);
        for (std::size_t k = 0; k < c.slots.size(); ++k) {
            const CycleSlot& slot = c.slots[k];
            const SecEvent& e = out.events[slot.event];
            EXPECT_LT(slot.full.from, e.Position);
            EXPECT_GT(slot.full.to, e.Position);
            if (k > 0) {
                EXPECT_EQ(slot.full.from, c.slots[k - 1].full.to);
            }
            EXPECT_NEAR(slot.full.toDegrees, 180.0 * k + 10 + 90, 1.0);
            // Compact: centred half a burn after the breakdown, 1.25 burns each way.
            const double burn = static_cast<double>(e.BurnTime);
            EXPECT_NEAR(static_cast<double>(slot.compact.from), e.Position + burn / 2 - 1.25 * burn,
                        0.5 * burn);
            EXPECT_DOUBLE_EQ(slot.full.fromSeconds, static_cast<double>(slot.full.from) / kRate);
        }
    }
}

TEST(OtherModes, SingleCylinderModeNamesTheCurrentCylinderEveryCycle) {
    // A one-cylinder engine: one spark per cycle, as one lead carries.
    const auto s = testing::sampleScenario("idle4,order=1", kRate, 4);
    AnalysisSetup setup = testing::generalSetup(kRate);
    setup.prm.Mode = SecMode::SingleCylinder;
    setup.prm.TriggerCylinder = 4;
    setFiringOrder(setup.prm, {1, 3, 4, 2});
    MemorySampleReader reader(s.secondary, {}, {});
    const Outcome out = liveRun(reader, setup, kBlockSamples);
    // Learning and the period search take about 2.5 s of a 4 s recording at one spark a cycle.
    ASSERT_GE(out.events.size(), 10u);
    for (const SecEvent& e : out.events) {
        EXPECT_EQ(e.cylinder, 4);
        EXPECT_TRUE(isSpark(e.Kind));
    }
    ASSERT_EQ(out.cycles.size(), out.events.size() - 1);
    for (const SecCycle& c : out.cycles) {
        EXPECT_NEAR(c.rpm, 800, 1);
        EXPECT_EQ(c.orderPosition, 2);
    }
}

TEST(OtherModes, ContiguousModeMovesOnAfterTheSensorIsRemovedAndStopsAtTheLastCylinder) {
    // Pulses for 4 s, then 3 s without, repeated: the sensor goes from lead to lead.
    constexpr double kOn = 4, kOff = 3;
    constexpr int kRounds = 5;
    constexpr double kSlowRate = 125000;
    const auto one = testing::sampleScenario("idle4,order=1", kSlowRate, kOn);
    std::vector<double> signal;
    for (int round = 0; round < kRounds; ++round) {
        signal.insert(signal.end(), one.secondary.begin(), one.secondary.end());
        signal.resize(signal.size() + static_cast<std::size_t>(kOff * kSlowRate), 0.0);
    }
    AnalysisSetup setup = testing::generalSetup(kSlowRate);
    setup.prm.Mode = SecMode::Contiguous;
    setup.prm.TriggerCylinder = 3;
    setFiringOrder(setup.prm, {1, 3, 4, 2});
    setup.options.TimeAbsence = 2;
    setup.options.TimePresence = 2;
    setup.options.TimeContShow = 1;
    MemorySampleReader reader(signal, {}, {});
    AnalysisRun run(setup, reader);
    ASSERT_TRUE(run.advanceTo(reader.available()).ok());
    run.finish();
    const SparkAnalysis& a = run.analysis();
    // From 3 the order goes on to 4, 2 and 1; the next would come back to where it started.
    constexpr int kCylinderOfRound[kRounds] = {3, 4, 2, 1, 1};
    ASSERT_EQ(a.switches().size(), 3u);
    for (std::size_t k = 0; k < a.switches().size(); ++k)
        EXPECT_EQ(a.switches()[k].cylinder, kCylinderOfRound[k + 1]);
    std::set<int> rounds;
    for (const SecEvent& e : a.events()) {
        const int round = static_cast<int>(e.Position / ((kOn + kOff) * kSlowRate));
        if (!isSpark(e.Kind))
            continue;
        rounds.insert(round);
        EXPECT_EQ(e.cylinder, kCylinderOfRound[round]) << e.Position;
    }
    EXPECT_EQ(rounds.size(), static_cast<std::size_t>(kRounds));
    EXPECT_EQ(a.currentCylinder(), 1);
}

} // namespace
} // namespace harvik::analysis
