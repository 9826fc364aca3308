#include "scope/lfc_autosetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace harvik::scope {
namespace {

constexpr std::array<double, 8> kOldNominal = {1000, 500, 200, 80, 30, 16, 5, 2};
constexpr std::array<double, 8> kNewNominal = {500, 200, 50, 16, 5, 2, 1, 0.5};

// Pulses of 100 samples every 2000 samples; the input saturates a little above its range.
std::vector<double> marks(double amplitude, double rangeLimit) {
    const double clipped = std::clamp(amplitude, -1.1 * rangeLimit, 1.1 * rangeLimit);
    std::vector<double> v(kLfcSamples, 0.0);
    for (std::size_t i = 1000; i < v.size(); i += 2000)
        std::fill_n(v.begin() + static_cast<std::ptrdiff_t>(i), 100, clipped);
    return v;
}

struct FakeMeasurer : LfcMeasurer {
    std::array<double, 8> nominal{};
    std::array<double, 2> amplitude{}; // per polarity flag
    int cancelAt = -1;
    std::vector<std::tuple<int, int, bool>> calls;

    std::optional<std::vector<double>> measure(int range, int polarity, bool first) override {
        if (static_cast<int>(calls.size()) == cancelAt)
            return std::nullopt;
        calls.emplace_back(range, polarity, first);
        return marks(amplitude[polarity], nominal[range]);
    }
};

TEST(LfcSetup, OlderDevicesSearchOnePassFromIndexFive) {
    struct Case {
        double amplitude;
        int index;
        std::vector<int> ranges; // measured, in order
    };
    const Case cases[] = {
        {3, 6, {5, 6}},         // small pulses: a smaller range fits them
        {100, 2, {5, 4, 3, 2}}, // overloads walk down to a range that holds them
        {-12, 5, {5}},          // fits at once; negative pulses
    };
    for (const Case& c : cases) {
        FakeMeasurer m;
        m.nominal = kOldNominal;
        m.amplitude = {c.amplitude, c.amplitude};
        const auto result = runLfcSetup(m, device::capabilitiesFor(20), {});
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->rangeIndex, c.index) << c.amplitude;
        EXPECT_EQ(result->range, kOldNominal[c.index]);
        EXPECT_EQ(result->threshold, (c.amplitude < 0 ? -0.5 : 0.5) * kOldNominal[c.index]);
        std::vector<int> ranges;
        for (const auto& [r, polarity, first] : m.calls)
            ranges.push_back(r);
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_TRUE(std::get<2>(m.calls.front()));
        EXPECT_FALSE(result->resetDevice);
    }
}

TEST(LfcSetup, NewerDevicesAcceptANegativeFirstPassOrCompareTwoPasses) {
    FakeMeasurer m;
    m.nominal = kNewNominal;
    m.amplitude = {-3, 1};
    auto result = runLfcSetup(m, device::capabilitiesFor(30), {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->rangeIndex, 4);
    EXPECT_EQ(result->threshold, -2.5);
    EXPECT_TRUE(std::ranges::all_of(m.calls, [](const auto& c) { return std::get<1>(c) == 0; }));

    // Positive marks wanted: the second pass runs; the first still has the larger peak, and a
    // start by the run button resets the device before the run goes on.
    FakeMeasurer both;
    both.nominal = kNewNominal;
    both.amplitude = {-3, 1};
    result = runLfcSetup(both, device::capabilitiesFor(30), {true, false, true});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->rangeIndex, 4);
    EXPECT_EQ(result->threshold, -2.5);
    EXPECT_TRUE(result->resetDevice);
    const auto secondPass =
        std::ranges::find_if(both.calls, [](const auto& c) { return std::get<1>(c) == 1; });
    ASSERT_NE(secondPass, both.calls.end());
    EXPECT_TRUE(std::get<2>(*secondPass)); // its first measurement is repeated too

    FakeMeasurer positive;
    positive.nominal = kNewNominal;
    positive.amplitude = {-1, 3};
    result = runLfcSetup(positive, device::capabilitiesFor(30), {true, true, true});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->threshold, 2.5);
    EXPECT_FALSE(result->resetDevice);
    EXPECT_FALSE(result->analogueUse); // KgAutoLogic
}

// The search and its window follow the capabilities they are given: the start code, one pass or
// a second one with the other polarity, the nominal ranges and the progress steps.
TEST(LfcSetup, SearchFollowsTheCapabilities) {
    device::DeviceCapabilities oldWithPolarity = device::capabilitiesFor(20);
    oldWithPolarity.inputLSearch.polarityPasses = true;
    struct Case {
        const char* name;
        const device::DeviceCapabilities& caps;
        int steps;
        int firstCode;
        bool secondPass;
    };
    const Case cases[] = {
        {"2.0", device::capabilitiesFor(20), 8, 5, false},
        {"3.0", device::capabilitiesFor(30), 16, 3, true},
        {"3.1", device::capabilitiesFor(31), 16, 3, true},
        {"2.0 with a polarity switch", oldWithPolarity, 16, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lfcProgressSteps(c.caps), c.steps);
        FakeMeasurer m;
        m.nominal = c.caps.fullScale;
        m.amplitude = {-3, 3};
        const auto result = runLfcSetup(m, c.caps, {.positiveOnly = true});
        ASSERT_TRUE(result.has_value());
        ASSERT_FALSE(m.calls.empty());
        EXPECT_EQ(std::get<0>(m.calls.front()), c.firstCode);
        const bool second =
            std::ranges::any_of(m.calls, [](const auto& call) { return std::get<1>(call) == 1; });
        EXPECT_EQ(second, c.secondPass);
        EXPECT_EQ(result->range, c.caps.fullScale[result->rangeIndex]);
    }
}

TEST(LfcSetup, CancelLeavesTheLogicChannelUnchanged) {
    ChannelSetup channels;
    const LogicChannel before = channels.logic;
    FakeMeasurer m;
    m.nominal = kOldNominal;
    m.amplitude = {100, 100};
    m.cancelAt = 2;
    const auto result = runLfcSetup(m, device::capabilitiesFor(20), {});
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(channels.logic, before);

    applyLfcResult(channels, {6, 5, 2.5, true, false});
    EXPECT_EQ(channels.logic.caption, "МПЦ (авто)");
    EXPECT_EQ(channels.logic.range, 5);
    EXPECT_EQ(channels.logic.threshold, 2.5);
    EXPECT_TRUE(channels.logic.pulseDetector);
    EXPECT_TRUE(channels.logic.analogueUse);
    EXPECT_TRUE(channels.logic.probeId.empty());
}

TEST(LfcSetup, ShapeCheckCountsPulsesAroundThePeak) {
    // One mark near the peak passes.
    EXPECT_TRUE(lfcShapeAccepted(lfcPeak(marks(3, 5)), 4, device::capabilitiesFor(30)));
    // Pulses every 200 samples: too many within the 1001 means around the peak.
    std::vector<double> busy(kLfcSamples, 0.0);
    for (std::size_t i = 0; i < busy.size(); i += 200)
        std::fill_n(busy.begin() + static_cast<std::ptrdiff_t>(i), 60, 3.0);
    EXPECT_FALSE(lfcShapeAccepted(lfcPeak(busy), 4, device::capabilitiesFor(30)));
    // A peak at the very start is refused; a small one is accepted without a look.
    std::vector<double> early(kLfcSamples, 0.0);
    std::fill_n(early.begin() + 100, 100, 3.0);
    EXPECT_FALSE(lfcShapeAccepted(lfcPeak(early), 4, device::capabilitiesFor(30)));
    std::fill_n(early.begin() + 100, 100, 1.0);
    EXPECT_TRUE(lfcShapeAccepted(lfcPeak(early), 4, device::capabilitiesFor(30)));
}

TEST(LfcSetup, PeakIsTheLargestMovingMeanWithItsSign) {
    std::vector<double> v(100, 0.0);
    v[50] = -10; // a single spike is averaged over five samples
    std::fill_n(v.begin() + 70, 5, 1.5);
    const LfcPeak p = lfcPeak(v);
    EXPECT_DOUBLE_EQ(p.value, -2);
    EXPECT_DOUBLE_EQ(lfcPeak(std::vector<double>(3, 1.0)).value, 0);
}

} // namespace
} // namespace harvik::scope
