/*
 * Tests chart export: cutting a time range of the scene into per-series sample lists, writing the
 * chart as PNG, BMP and SVG pictures, and writing a text table. The fixture binds a 400 x 300
 * scene to a 100-sample spike and square-wave source, giving both axes captions. Each test writes
 * into the fixture's temporary directory `dir`.
 */
#include "chart_test_signals.h"
#include "gui/chart/chart_export.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <QImage>

#include <gtest/gtest.h>

namespace harvik::gui::chart {
namespace {

using testing::spikeAndSquare;
using testing::twoBands;

class ChartExportTest : public test::TempDirTest {
protected:
    void SetUp() override {
        twoBands(scene, source);
        // The series titles checked below can only come from these captions.
        scene.axes()[0].Caption = QStringLiteral("Канал 1");
        scene.axes()[1].Caption = QStringLiteral("Канал 2");
        scene.setSize(400, 300);
    }
    // 100 samples, spike at 50, square-wave half-period 4, no overview. SetUp gives the scene this
    // source's address. Members are destroyed in reverse order, so the source outlives the scene.
    harvik::chart::MemorySampleSource source = spikeAndSquare(100, 50, 4, false);
    ChartScene scene;
};

TEST_F(ChartExportTest, SeriesOfARangeHoldEverySampleInItWithTheirCaptionsAndShifts) {
    // Shifting the square wave by 2 makes the range 10 to 20 show its samples 8 to 18.
    scene.series()[1].TimeShift = 2;
    auto series = seriesOfRange(scene, 10, 20);
    ASSERT_TRUE(series) << series.error();
    ASSERT_EQ(series->size(), 2u);
    EXPECT_EQ((*series)[0].Title, "Канал 1");
    // Both ends of the range are included: 10 to 20 gives 11 samples.
    EXPECT_EQ((*series)[0].X, (std::vector<double>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    // Sample i of the shifted series lies at i + 2: samples 8 ... 18.
    ASSERT_EQ((*series)[1].X.size(), 11u);
    EXPECT_EQ((*series)[1].X.front(), 10);
    EXPECT_EQ((*series)[1].Y.front(), -1); // sample 8: (8 / 4) % 2 == 0
    EXPECT_EQ((*series)[1].Y[4], 1);       // sample 12

    // 0 to 99 holds 100 samples per series, twice the limit of 50.
    EXPECT_FALSE(seriesOfRange(scene, 0, 99, 50)) << "more samples than the limit";
    // A range past the last sample still succeeds, with no series or an empty one.
    auto outside = seriesOfRange(scene, 500, 600);
    ASSERT_TRUE(outside);
    EXPECT_TRUE(outside->empty() || (*outside)[0].X.empty());
}

TEST_F(ChartExportTest, PicturesHaveTheChartsSizeAndLeaveItsTimeAxisAsItWas) {
    scene.timeAxis().Minimum = 5;
    scene.timeAxis().Maximum = 60;
    for (const auto& [format, name] :
         {std::pair{ChartFileFormat::Png, "c.png"}, std::pair{ChartFileFormat::Bmp, "c.bmp"},
          std::pair{ChartFileFormat::Svg, "c.svg"}}) {
        // The export range 40 to 60 differs from the view's 5 to 60. The checks after each format
        // show the view put back.
        ASSERT_TRUE(exportChart(scene, {format, 40, 60, {}, {}}, dir / name)) << name;
        EXPECT_EQ(scene.timeAxis().Minimum, 5);
        EXPECT_EQ(scene.timeAxis().Maximum, 60);
    }
    const QImage png(QString::fromStdString((dir / "c.png").string()));
    EXPECT_EQ(png.size(), QSize(400, 300));
    EXPECT_LE(png.colorCount(), 16);
    EXPECT_EQ(QImage(QString::fromStdString((dir / "c.bmp").string())).size(), QSize(400, 300));
    EXPECT_NE(test::readFile(dir / "c.svg").find("<svg"), std::string::npos);
}

TEST_F(ChartExportTest, TextTableHasAHeaderAndOneRowPerSample) {
    // Exports times 10 to 12 with the title "t".
    ASSERT_TRUE(exportChart(scene, {ChartFileFormat::Text, 10, 12, QStringLiteral("t"), {}},
                            dir / "c.txt"));
    const std::string text = test::readFile(dir / "c.txt");
    std::vector<std::string> rows;
    // Rows end at each CRLF; text after the last CRLF is not collected.
    for (std::size_t at = 0, next; (next = text.find("\r\n", at)) != std::string::npos;
         at = next + 2)
        rows.push_back(text.substr(at, next - at));
    // A header plus one row for each of the times 10, 11 and 12.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].substr(0, 1), "t");
    EXPECT_EQ(rows[1].substr(0, 2), "10");
    EXPECT_EQ(rows[3].substr(0, 2), "12");
}

} // namespace
} // namespace harvik::gui::chart
