/*
 * Tests painting of the chart scene by rendering spike and square-wave scenes to images.
 * columnsWith finds the plot columns where red or blue pixels fall in chosen rows. The checks
 * cover whole views, time shifts, zoom, reuse of the cached series layer when a tool moves,
 * stacked-channel fitting, axis naming and value mapping, and box colour mixing.
 */
#include "chart_test_signals.h"
#include "gui/chart/box_tool.h"
#include "gui/chart/marker_tool.h"
#include "gui/chart/stacked_channels.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace harvik::gui::chart {
namespace {

using testing::columnsWith;
using testing::spikeAndSquare;
using testing::twoBands;

// Whole views of short and long signals, through raw samples and through the overview.
TEST(ChartPainting, SpikeInItsColumnAndSquareWaveFillsEveryColumn) {
    // Each case is drawn once from raw samples and once from the source's min/max overview.
    for (const bool overview : {false, true}) {
        for (const std::uint64_t samples : {std::uint64_t{20'000}, std::uint64_t{2'000'000}}) {
            const std::uint64_t spike = samples / 3;
            auto source = spikeAndSquare(samples, spike, 16, overview);
            ChartScene scene;
            twoBands(scene, source);
            const QImage image = renderImage(scene, 600, 400);
            const auto [top, bottom] = scene.bandOf(0);
            const auto plot = scene.plotRect();
            // Samples per plot column. For a plot 500 px wide, 20,000 samples give 40 per column,
            // so a spike at 6,666 falls in column 166.
            const double spp = double(samples) / plot.width();
            const int column = static_cast<int>(double(spike) / spp);
            // Above the zero line only the spike (the overview may reach one column over).
            const auto tall =
                columnsWith(image, scene, Qt::red, int(top) + 2, int((top + bottom) / 2));
            ASSERT_FALSE(tall.empty()) << samples << " overview " << overview;
            EXPECT_TRUE(tall.contains(column)) << samples << " overview " << overview;
            // Raw samples put the spike in exactly one column; the overview may spread it over
            // two.
            EXPECT_LE(*tall.rbegin() - *tall.begin(), overview ? 1 : 0);
            // The square wave of 32-sample periods fills every column between its levels.
            const auto [sTop, sBottom] = scene.bandOf(1);
            // The band's middle row is value 0, crossed only by the jumps between -1 and +1. There
            // is a jump every 16 samples, and these sizes give at least about 33 samples per
            // column, so each column has one.
            const int mid = int((sTop + sBottom) / 2);
            EXPECT_EQ(columnsWith(image, scene, Qt::blue, mid - 1, mid + 1).size(),
                      std::size_t(plot.width()))
                << samples << " overview " << overview;
        }
    }
}

// A sensor's delay moves its series along the time axis; the other series stay.
TEST(ChartPainting, TimeShiftMovesOnlyItsSeries) {
    for (const bool overview : {false, true}) {
        auto source = spikeAndSquare(20'000, 10'000, 16, overview);
        ChartScene scene;
        twoBands(scene, source);
        const QImage unshifted = renderImage(scene, 600, 400);
        const double span = scene.timeAxis().Maximum - scene.timeAxis().Minimum;
        // A quarter of the visible span should move the spike by a quarter of the plot width.
        scene.series()[0].TimeShift = span / 4;
        // As in twoBands, needed after editing a series so that the next render uses the shift.
        scene.invalidateSeries();
        const QImage shifted = renderImage(scene, 600, 400);
        const auto [top, bottom] = scene.bandOf(0);
        const auto spikeColumns = [&](const QImage& image) {
            return columnsWith(image, scene, Qt::red, int(top) + 2, int((top + bottom) / 2));
        };
        ASSERT_FALSE(spikeColumns(unshifted).empty());
        ASSERT_FALSE(spikeColumns(shifted).empty());
        // Distance between the first spike columns before and after the shift.
        const int moved = *spikeColumns(shifted).begin() - *spikeColumns(unshifted).begin();
        EXPECT_NEAR(moved, scene.plotRect().width() / 4, 1) << "overview " << overview;
        const auto [sTop, sBottom] = scene.bandOf(1);
        const int mid = int((sTop + sBottom) / 2);
        // The unshifted square wave still fills every column.
        EXPECT_EQ(columnsWith(shifted, scene, Qt::blue, mid - 1, mid + 1).size(),
                  std::size_t(scene.plotRect().width()));
    }
}

TEST(ChartPainting, ZoomedInDrawsAPolylineThroughTheSamples) {
    auto source = spikeAndSquare(1000, 500, 16, false);
    ChartScene scene;
    twoBands(scene, source);
    scene.timeAxis().Minimum = 490;
    // With 20 samples across the plot, neighbouring samples lie about width / 20 pixels apart.
    scene.timeAxis().Maximum = 510; // 20 samples over the plot
    scene.invalidateSeries();
    const QImage image = renderImage(scene, 600, 400);
    const auto [top, bottom] = scene.bandOf(0);
    const auto tall = columnsWith(image, scene, Qt::red, int(top) + 2, int((top + bottom) / 2));
    ASSERT_FALSE(tall.empty());
    const int at = scene.plotRect().width() / 2; // sample 500 sits in the middle
    // The lines into and out of sample 500 reach at most one sample spacing from the middle.
    EXPECT_GE(*tall.begin(), at - scene.plotRect().width() / 20);
    EXPECT_LE(*tall.rbegin(), at + scene.plotRect().width() / 20);
}

TEST(ChartPainting, MovingAToolRepaintsFromTheCachedLayer) {
    // CountingSource counts each read and columns call made on the spike-and-square data.
    auto memory = spikeAndSquare(100'000, 10, 16, false);
    testing::CountingSource source(memory);
    ChartScene scene;
    twoBands(scene, source);
    MarkerTool marker;
    scene.attach(marker);
    scene.setSize(500, 300);
    QImage screen(500, 300, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&screen);
        scene.paint(p, true);
    }
    const int afterFirst = source.reads;
    EXPECT_GT(afterFirst, 0);
    // Moving the marker should repaint without touching the source. The unchanged count below
    // shows this.
    marker.setValue(50'000);
    {
        QPainter p(&screen);
        scene.paint(p, true);
    }
    EXPECT_EQ(source.reads, afterFirst);
    // The view changes without invalidateSeries, yet reads follow, so the scene notices the new
    // range by itself.
    scene.timeAxis().Maximum = 50'000; // a new view reads again
    {
        QPainter p(&screen);
        scene.paint(p, true);
    }
    EXPECT_GT(source.reads, afterFirst);
}

TEST(ChartPainting, StackedChannelsFitTheirValues) {
    auto source = spikeAndSquare(1000, 10, 16, false);
    ChartScene scene;
    scene.setSource(&source, {-0.5, 1000});
    scene.timeAxis().Minimum = -0.5;
    scene.timeAxis().Maximum = 0.5;
    // The spike has 0, 0 limits and is fitted; the square keeps its stored -5 to 5.
    const ChannelLook looks[] = {{"spike", Qt::red, 0, 0}, {"square", Qt::blue, -5, 5}};
    showStackedChannels(scene, looks);
    scene.setSize(400, 300);
    // An empty result is expected here.
    EXPECT_TRUE(fitAxesToView(scene, looks).isEmpty());
    // A 0 to 1 range widened by 0.05 on each side.
    EXPECT_DOUBLE_EQ(scene.axes()[0].Minimum, -0.05);
    EXPECT_DOUBLE_EQ(scene.axes()[0].Maximum, 1.05);
    EXPECT_DOUBLE_EQ(scene.axes()[1].Minimum, -5); // stored limits stay
    // Channel 0's band ends no more than a pixel below where channel 1's starts, so the stacked
    // bands do not overlap.
    EXPECT_LT(scene.bandOf(0).second, scene.bandOf(1).first + 1);
    // A stored 0x0000ff reads as red, so red is taken from the low byte.
    EXPECT_EQ(colourFromStored(0x0000ff), QColor(Qt::red));
}

TEST(ChartAxes, NamesAndMappings) {
    ChartScene scene;
    scene.axes().resize(2);
    scene.axes()[1].Inverted = true;
    scene.setSize(400, 300);
    // With two axes, "Custom Axis 1" resolves to index 1, "Custom Axis 2" finds nothing, and
    // neither does the time axis's name.
    EXPECT_EQ(scene.axisByName(QStringLiteral("Custom Axis 1")), std::optional<std::size_t>(1));
    EXPECT_EQ(scene.axisByName(QStringLiteral("Custom Axis 2")), std::nullopt);
    EXPECT_EQ(scene.axisByName(QStringLiteral("Bottom Axis")), std::nullopt);
    const auto [top, bottom] = scene.bandOf(0);
    // -1 maps to the band's bottom on the normal axis and to its top on the inverted one.
    EXPECT_DOUBLE_EQ(scene.valueMapping(0).pixelOf(-1), bottom);
    EXPECT_DOUBLE_EQ(scene.valueMapping(1).pixelOf(-1), top);
}

TEST(BoxDrawing, PseudoTransparencyMixesTowardTheChart) {
    // Halfway from 0 to 255 is 127.5, which gives 128. At 100% the result is the second colour,
    // and at 0% the first.
    EXPECT_EQ(mixedToward(QColor(0, 0, 0), QColor(255, 255, 255), 50), QColor(128, 128, 128));
    EXPECT_EQ(mixedToward(QColor(10, 20, 30), QColor(110, 120, 130), 100), QColor(110, 120, 130));
    EXPECT_EQ(mixedToward(QColor(10, 20, 30), QColor(110, 120, 130), 0), QColor(10, 20, 30));
}

} // namespace
} // namespace harvik::gui::chart
