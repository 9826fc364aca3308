#include "chart/knob_widget.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace harvik::gui::chart {
namespace {

// The base-1.5 list from 0.1 to 1000 at the control's default geometry.
class KnobTest : public ::testing::Test {
protected:
    void SetUp() override {
        knob.SeriesValueDown = 0.1;
        knob.SeriesValueUp = 1000;
        knob.SeriesStep = TSeriesStep::ssBase1p5;
        knob.SeriesDimension = QStringLiteral("В");
        knob.relayout();
        knob.show();
    }
    QPoint pointAt(double degrees, double radius) const {
        const double t = degrees * M_PI / 180;
        return QPoint(int(std::lround(knob.BgKnobCenterX - radius * std::sin(t))),
                      int(std::lround(knob.BgKnobCenterY + radius * std::cos(t))));
    }
    KnobWidget knob;
};

TEST_F(KnobTest, ValueSnapsAndIsAnnouncedAfterPainting) {
    ASSERT_EQ(knob.seriesValues().size(), 25u);
    QSignalSpy spy(&knob, &KnobWidget::valueChanged);
    QCoreApplication::processEvents(); // the first paint's announcement of the last entry
    spy.clear();
    knob.setSeriesValue(0.26);
    EXPECT_DOUBLE_EQ(knob.seriesValue(), 0.3);
    knob.grab();
    EXPECT_EQ(spy.count(), 0); // never from inside painting
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spy.at(0).at(0).toDouble(), 0.3);
    knob.setSeriesValueNotify(700);
    EXPECT_EQ(spy.count(), 2);
    // With HintMain the unit is the pattern's business: the value part is number, space, prefix.
    EXPECT_EQ(knob.toolTip(), QStringLiteral("Set ±700 "));
    EXPECT_THROW(knob.seriesItem(25), std::out_of_range);
}

TEST_F(KnobTest, KeysWheelAndMouseStayInTheEnabledRun) {
    knob.setEnableLimits(0.2, 500);
    knob.setFocus();
    QTest::keyClick(&knob, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(knob.seriesValue(), 0.2);
    QTest::keyClick(&knob, Qt::Key_Left); // below the run: stays
    EXPECT_DOUBLE_EQ(knob.seriesValue(), 0.2);
    QTest::keyClick(&knob, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(knob.seriesValue(), 0.3);
    QTest::keyClick(&knob, Qt::Key_End);
    EXPECT_DOUBLE_EQ(knob.seriesValue(), 500);
    // Touchpad steps of 40 make a notch at the third.
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(QPointF(45, 35), knob.mapToGlobal(QPointF(45, 35)), QPoint(),
                          QPoint(0, -40), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&knob, &wheel);
    }
    EXPECT_DOUBLE_EQ(knob.seriesValue(), 300);
    // A press in the inner disc does nothing; on the ring it picks the nearest entry.
    QTest::mouseClick(&knob, Qt::LeftButton, {}, pointAt(60, 5));
    EXPECT_DOUBLE_EQ(knob.seriesValue(), 300);
    QTest::mouseClick(&knob, Qt::LeftButton, {}, pointAt(180, 18));
    const std::size_t middle = 12; // 25 entries: the 13th sits at the top
    EXPECT_DOUBLE_EQ(knob.seriesValue(), knob.seriesItem(middle).Value);
    QTest::mouseClick(&knob, Qt::LeftButton, {}, pointAt(20, 18)); // before the run's first
    EXPECT_DOUBLE_EQ(knob.seriesValue(), 0.2);
}

TEST(KnobStoredList, RateListWithAnUpperLimit) {
    KnobWidget knob;
    knob.SeriesAutomatic = false;
    TSeriesValues rates;
    for (double v : {1000.0, 1250.0, 1500.0, 500000.0, 2000000.0}) {
        TSeriesValue e;
        e.Value = v;
        e.Label = std::to_string(static_cast<int>(v));
        e.Major = true;
        rates.push_back(e);
    }
    double offered = -1;
    knob.OnSeriesChange = [&](double& value) {
        offered = value;
    };
    knob.setSeriesValues(rates);
    EXPECT_DOUBLE_EQ(offered, 1000); // the value of the default list, snapped to the new one
    knob.setSeriesValue(1375);
    EXPECT_DOUBLE_EQ(knob.seriesValue(), 1500);
    knob.setSeriesValue(2000000);
    knob.setEnableLimits(0, 500000);
    EXPECT_DOUBLE_EQ(knob.seriesValue(), 500000);
    knob.SeriesAutomatic = true;
    knob.SeriesValueDown = knob.SeriesValueUp = 5; // an empty automatic list
    knob.relayout();
    EXPECT_TRUE(knob.seriesValues().empty());
    EXPECT_DOUBLE_EQ(knob.seriesValue(), 0);
}

} // namespace
} // namespace harvik::gui::chart
