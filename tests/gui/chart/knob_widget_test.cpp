#include "gui/chart/knob_widget.h"

#include <QFontMetricsF>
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

TEST(KnobStoredList, SavedFormRestoresTheListAndDamageEmptiesIt) {
    KnobWidget automatic;
    EXPECT_FALSE(automatic.seriesData()); // an automatic list is not stored

    KnobWidget source;
    source.SeriesAutomatic = false;
    TSeriesValues rates;
    for (double v : {600.0, 1000.0, 2500.0}) {
        TSeriesValue e;
        e.Value = v;
        e.Label = std::to_string(static_cast<int>(v));
        e.Major = v != 1000;
        e.Hint = "Fд = " + e.Label;
        e.OffsetX = -2;
        rates.push_back(e);
    }
    source.setSeriesValues(rates);
    const auto saved = source.seriesData();
    ASSERT_TRUE(saved);

    KnobWidget copy;
    copy.SeriesAutomatic = false;
    ASSERT_TRUE(copy.loadSeriesData(*saved));
    ASSERT_EQ(copy.seriesValues().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.seriesItem(i).Label, rates[i].Label);
        EXPECT_EQ(copy.seriesItem(i).Hint, rates[i].Hint);
        EXPECT_EQ(copy.seriesItem(i).Major, rates[i].Major);
        // Label places follow from the restored offsets.
        EXPECT_EQ(copy.seriesItem(i).LabelX, source.seriesItem(i).LabelX);
    }
    EXPECT_DOUBLE_EQ(copy.seriesValue(), 1000); // the automatic list's value, snapped

    std::vector<std::uint8_t> damaged = *saved;
    damaged.resize(damaged.size() / 2);
    EXPECT_FALSE(copy.loadSeriesData(damaged));
    EXPECT_TRUE(copy.seriesValues().empty());
    EXPECT_DOUBLE_EQ(copy.seriesValue(), 0);
}

// Labels drawn with the real font stay whole inside the control and apart, at the default size
// and a small one.
TEST(KnobLabelsOnScreen, EveryLabelInsideTheControl) {
    struct Case {
        double down, up;
        int width, height, ring;
    };
    for (const Case c : {Case{10, 100000, 90, 65, 40}, Case{1000, 200000, 90, 65, 40},
                         Case{0.001, 1000, 90, 65, 40}, Case{10, 100000, 60, 45, 30},
                         Case{200000, 1000, 60, 45, 30}}) {
        KnobWidget knob;
        knob.resize(c.width, c.height);
        knob.BgKnobCenterX = c.width / 2;
        knob.BgKnobCenterY = c.height * 35 / 65;
        knob.BgBCDiameter = c.ring;
        knob.BgTCDiameter = c.ring / 2;
        knob.SeriesValueDown = c.down;
        knob.SeriesValueUp = c.up;
        knob.relayout();
        const QFontMetricsF metrics(knob.LabelsFont);
        const double h = metrics.tightBoundingRect(QStringLiteral("0")).height();
        std::vector<QRectF> placed;
        for (const TSeriesValue& e : knob.seriesValues()) {
            if (!e.Major)
                continue;
            const double w = metrics.horizontalAdvance(QString::fromStdString(e.Label));
            const QRectF box(e.LabelX, e.LabelY, w, h);
            SCOPED_TRACE(e.Label);
            for (const QRectF& other : placed)
                EXPECT_FALSE(box.intersects(other));
            placed.push_back(box);
            EXPECT_GE(e.LabelX, 0);
            EXPECT_GE(e.LabelY, 0);
            EXPECT_LE(e.LabelX + w, c.width + 0.5);
            EXPECT_LE(e.LabelY + h, c.height + 0.5);
        }
        EXPECT_GE(placed.size(), 3u) << c.down << " " << c.width;
    }
}

} // namespace
} // namespace harvik::gui::chart
