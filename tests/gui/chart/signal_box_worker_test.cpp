/*
 * Checks the signal parameter box on a 400 000-sample scene. The box first shows extremes from an
 * overview, hands the long view to a worker thread and later shows the worker's values, which must
 * match a full calculation done in place. A second test checks that a newer job replaces an older
 * one and that a stopped job never answers. Results arrive asynchronously, so the tests poll with
 * a 15 s limit and then wait a further 50 ms to catch late answers.
 */
#include "chart_test_signals.h"
#include "gui/chart/axis_param_box_tool.h"
#include "gui/chart/signal_box_worker.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace harvik::gui::chart {
namespace {

namespace hc = harvik::chart;

constexpr std::uint64_t kSamples = 400'000;

// The scene of the spike over zero and a square wave of 2000-sample periods, with an overview.
class SignalBoxWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::twoBands(scene, source);
        scene.setSize(600, 400);
    }
    hc::MemorySampleSource source = testing::spikeAndSquare(kSamples, 5000, 1000, true);
    ChartScene scene;
};

TEST_F(SignalBoxWorkerTest, TheBoxShowsTheOverviewsExtremesThenTheWorkersResult) {
    AxisParamBoxTool box(AxisBoxKind::Signal);
    // All seven option bits are set, giving seven rows.
    box.Signal.Options = hc::SignalBoxOptions{0b1111111};
    box.BackgroundSeries = [this] {
        return signalBoxSeries(scene, 1, 1000);
    };
    // Fails the test if the box reads the whole view itself.
    box.SeriesData = [] {
        ADD_FAILURE() << "a long view is not read on the GUI thread";
        return hc::PlainSeries{};
    };
    std::vector<hc::BoxRow> rows = box.rows();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].Value.joined(), "1.000");
    EXPECT_EQ(rows[1].Value.joined(), "-1.000");
    EXPECT_EQ(rows[2].Value.joined(), "-"); // the mean still coming

    // Polls until the worker's mean replaces the dash.
    QTRY_VERIFY_WITH_TIMEOUT(box.rows()[2].Value.joined() != "-", 15000);
    // What the box computes in place from all the samples.
    std::vector<double> values(2 * kSamples);
    ASSERT_TRUE(source.read(0, kSamples, values));
    std::vector<double> x(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i)
        x[i] = static_cast<double>(i);
    hc::SignalParamCalc inPlace;
    inPlace.Options = box.Signal.Options;
    const hc::SignalParams expected =
        inPlace.calculate(x, std::span<const double>(values).subspan(kSamples), true);
    const hc::SignalParams& got = box.Signal.params();
    EXPECT_EQ(got.NumberMax, expected.NumberMax);
    EXPECT_EQ(got.NumberMin, expected.NumberMin);
    EXPECT_DOUBLE_EQ(got.NumberDC, expected.NumberDC);
    EXPECT_DOUBLE_EQ(got.NumberAC, expected.NumberAC);
    // A square wave with a 2000-sample period has a frequency of 1/2000 per sample.
    EXPECT_DOUBLE_EQ(got.NumberFreq, 1.0 / 2000);
    EXPECT_DOUBLE_EQ(got.NumberFreq, expected.NumberFreq);
    EXPECT_DOUBLE_EQ(got.NumberDuty, expected.NumberDuty);
    EXPECT_DOUBLE_EQ(got.NumberTimp, expected.NumberTimp);

    // A short view is left to the box (nothing to do on a worker).
    scene.timeAxis().Maximum = 500;
    EXPECT_FALSE(signalBoxSeries(scene, 1, 1000));
    EXPECT_TRUE(signalBoxSeries(scene, 1, 100));
}

TEST_F(SignalBoxWorkerTest, OnlyTheLatestJobAnswers) {
    std::vector<hc::SignalStats> results;
    // Every answer is collected, so a stale one would show up as an extra result.
    SignalBoxWorker worker([&](const hc::SignalStats& s) { results.push_back(s); });
    const auto request = [](std::uint64_t to) {
        hc::SignalStatsRequest r;
        r.To = to;
        r.Columns = 2;
        r.Wanted = {1};
        r.Dt = 1;
        return r;
    };
    // The full job is replaced by a 3000-sample one before it answers, so only the second job
    // reports.
    worker.start(source.detachedReader(), request(kSamples));
    worker.start(source.detachedReader(), request(3000));
    QTRY_VERIFY_WITH_TIMEOUT(!results.empty(), 15000);
    // A further wait gives any late answer from the first job time to arrive.
    QTest::qWait(50);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Levels.Count, 3000u);

    // A job stopped before it answers never does.
    worker.start(source.detachedReader(), request(kSamples));
    worker.stop();
    QTest::qWait(50);
    EXPECT_EQ(results.size(), 1u);
}

} // namespace
} // namespace harvik::gui::chart
