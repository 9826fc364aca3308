/*
 * Tests the sweep and channel panels' knobs against the models they edit. It covers the rate
 * knob's ceiling as channels and recording modes change, the range knob's list as a channel's
 * sensor changes, how knob moves reach the model and its signals, and whether labels fit the
 * control and the panels fit their column. The fixture connects both channel-panel signals to
 * sweepPanel.refresh(), so toggling a channel recomputes the rate limits. Tests read the highest
 * reachable rate by pressing End, and count signals only after paintAndSettle, because a knob's
 * announcement can wait for a paint. KnobFonts reruns the label layout check with several font
 * families and sizes.
 */
#include "../../scope/scope_fixtures.h"
#include "gui/chart/knob_widget.h"
#include "gui/scope/channel_panel.h"
#include "gui/scope/limited_field.h"
#include "gui/scope/sweep_panel.h"
#include "gui/sensors/sensor_selector.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace harvik::gui {
namespace {

using chart::KnobWidget;

// The last entry the knob can be turned to. On a panel that is not shown the knob never paints,
// so the probe never reaches the model; the next refresh puts the model's value back.
double topEnabled(KnobWidget* knob) {
    // End skips any entries above the current limit, so seriesValue() then reads the highest one
    // still enabled rather than the last entry of the table.
    QTest::keyClick(knob, Qt::Key_End);
    return knob->seriesValue();
}

// Only major entries are collected, in table order; minor entries carry labels too (the rate
// knob's entry 6 is "1,25К") but are left out.
std::vector<std::string> labelsOf(const KnobWidget& knob) {
    std::vector<std::string> labels;
    for (const chart::TSeriesValue& e : knob.seriesValues())
        if (e.Major)
            labels.push_back(e.Label);
    return labels;
}

// One standard wheel notch is a delta of 120, positive meaning up. The event goes to a fixed point
// inside the knob and is delivered synchronously.
void wheelNotch(KnobWidget* knob, int delta) {
    const QPointF at(45, 35);
    QWheelEvent wheel(at, knob->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(knob, &wheel);
}

// Paints a knob and lets a pending announcement through.
void paintAndSettle(KnobWidget* knob) {
    // grab() renders the widget offscreen, so paintEvent runs even when the panel is hidden;
    // processEvents then delivers whatever the paint queued.
    knob->grab();
    QCoreApplication::processEvents();
}

// The unit set here shows up in the range knob's hints, for example "+5 бар" for p5.
sensors::Sensor sensorWithUnit(std::string id, double y1, double y2, std::string unit) {
    sensors::Sensor s = scope::testing::linearSensor(std::move(id), 0, y1, 5, y2);
    s.unit = std::move(unit);
    return s;
}

// Both panels wired as the oscilloscope window wires them: a channel switched or changed
// recomputes the sweep limits.
class ScopeKnobs : public ::testing::Test {
protected:
    // Without these two connections a channel toggle would leave the rate list at the old limits
    // until something else refreshed the sweep panel.
    ScopeKnobs() {
        QObject::connect(&channelPanel, &ChannelPanel::channelSwitched,
                         [this](int) { sweepPanel.refresh(); });
        QObject::connect(&channelPanel, &ChannelPanel::channelChanged,
                         [this](int) { sweepPanel.refresh(); });
    }

    // The models below are shared by reference with the panels; the tests change them directly and
    // call refresh() to push the change into the knobs.
    scope::ChannelSetup channels;
    scope::SweepSettings sweep;
    scope::SweepRules rules;
    sensors::SensorCatalogue sensors = scope::testing::catalogueWith(
        {sensorWithUnit("p5", 0, 5, "бар"), sensorWithUnit("n50", 0, -50, "бар"),
         sensorWithUnit("pct", 0, 100, "%"), sensorWithUnit("mv", 0, -0.5, "В")});
    sensors::ProbeCatalogue probes;
    // Members are built in declaration order, so both panels must stay declared after the models
    // they take by reference.
    SweepPanel sweepPanel{sweep, channels, rules, sensors, [this] {
                              return sweep.rate;
                          }};
    ChannelPanel channelPanel{channels, sensors, probes};
};

TEST_F(ScopeKnobs, RateKnobFollowsTheLimitsAsChannelsAndModesChange) {
    // The rate knob is reached through the panel, so the limits it shows are the panel's own, not
    // a copy.
    KnobWidget* rate = sweepPanel.rateKnob();
    // Eight channels: 125 kHz at most, and the default 2 MHz has moved down to it.
    EXPECT_DOUBLE_EQ(sweep.rate, 125000);
    EXPECT_DOUBLE_EQ(rate->seriesValue(), 125000);
    // A mode change does not pass through the channel panel's signals, so the sweep panel has to
    // be refreshed here by hand.
    const auto changeMode = [this](RecordingKind mode) {
        rules.changeMode(sweep, channels, mode, false);
        sweepPanel.refresh();
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        double top;
    };
    // The steps build on each other: the toggles switch channels off from 7 down to 1, leaving
    // only channel 0. With that, 8 channels and 5 channels both top out at 125 kHz, 4 at 250 kHz,
    // 2 at 1 MHz and 1 at 2 MHz; recorder mode and frames mode set lower caps of their own.
    const std::vector<Step> steps = {
        {"seven channels", [&] { channelPanel.toggleChannel(7); }, 125000},
        {"five channels",
         [&] {
             channelPanel.toggleChannel(6);
             channelPanel.toggleChannel(5);
         },
         125000},
        {"four channels", [&] { channelPanel.toggleChannel(4); }, 250000},
        {"two channels",
         [&] {
             channelPanel.toggleChannel(3);
             channelPanel.toggleChannel(2);
         },
         1000000},
        {"one channel", [&] { channelPanel.toggleChannel(1); }, 2000000},
        {"recorder, one channel", [&] { changeMode(RecordingKind::Recorder); }, 500000},
        {"recorder, three channels",
         [&] {
             channelPanel.toggleChannel(1);
             channelPanel.toggleChannel(2);
         },
         150000},
        {"frames, three channels", [&] { changeMode(RecordingKind::Frames); }, 250000},
    };
    // For each step the test checks the top, then the bottom (Home gives 500), then how refresh
    // clamps the model's rate against the new limit.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_DOUBLE_EQ(topEnabled(rate), step.top);
        QTest::keyClick(rate, Qt::Key_Home);
        EXPECT_DOUBLE_EQ(rate->seriesValue(), 500);
        // A rate above the new limit moves down to it; one below stays.
        sweep.rate = 2000000;
        sweepPanel.refresh();
        EXPECT_DOUBLE_EQ(sweep.rate, step.top);
        EXPECT_DOUBLE_EQ(rate->seriesValue(), step.top);
        // 1000 Hz is below every step's limit, so refresh must leave it exactly as set.
        sweep.rate = 1000;
        sweepPanel.refresh();
        EXPECT_DOUBLE_EQ(rate->seriesValue(), 1000);
    }
}

// The 43 entries have 9 major labels, using К and М suffixes and a comma as the decimal separator.
TEST_F(ScopeKnobs, RateKnobCarriesTheTableLabelsAndHints) {
    KnobWidget* rate = sweepPanel.rateKnob();
    ASSERT_EQ(rate->seriesValues().size(), 43u);
    EXPECT_EQ(labelsOf(*rate), (std::vector<std::string>{"500", "1К", "5К", "10К", "50К", "100К",
                                                         "250К", "1М", "2М"}));
    EXPECT_EQ(rate->seriesItem(6).Label, "1,25К");
    // The tooltip is worked from the model's rate: 1/600 Hz = 1.667 ms. Entry 37's hint is worked
    // the same way: 1/750 kHz = 1.333 µs.
    sweep.rate = 600;
    sweepPanel.refresh();
    EXPECT_EQ(rate->toolTip(),
              QStringLiteral("Выберете частоту дискретизации Fд = 600 Гц (период Тд = 1,667 мс)"));
    EXPECT_EQ(rate->seriesItem(37).Hint,
              "Выберете частоту дискретизации Fд = 750 КГц (период Тд = 1,333 мкс)");
}

// Each case first sets the range to 1000, which is above every sensor list's top, so the selection
// must snap the range to that list's last entry. The empty id means no sensor: the plain-volts
// list of 25 entries, with unsigned labels and a ± hint.
TEST_F(ScopeKnobs, RangeKnobListFollowsTheChannelsSensor) {
    struct Case {
        const char* sensorId;
        std::size_t count;
        double first, last;
        std::vector<std::string> labels;
        const char* hint; // of the selected entry: the range 1000 snapped to the new list's top
    };
    const std::vector<Case> cases = {
        {"p5",
         17,
         0.01,
         5,
         {"+10м", "+100м", "+1", "+5"},
         "Выберете входной диапазон канала +5 бар"},
        {"n50",
         17,
         0.1,
         50,
         {"-100м", "-1", "-10", "-50"},
         "Выберете входной диапазон канала -50 бар"},
        {"pct",
         19,
         0.1,
         100,
         {"+100м", "+1", "+10", "+100"},
         "Выберете входной диапазон канала +100 %"},
        {"",
         25,
         0.1,
         1000,
         {"100м", "1", "10", "100", "1К"},
         "Выберете входной диапазон канала ±1 КВ"},
    };
    // The panel is shown so that knob paints behave as in the window; the spy must see exactly one
    // channelChanged per selection.
    channelPanel.show();
    QSignalSpy changed(&channelPanel, &ChannelPanel::channelChanged);
    int expectedChanges = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensorId);
        // Tab 0 holds channel 0's controls, so its selector changes the sensor of analogue[0].
        auto* selector = channelPanel.tabs()->widget(0)->findChild<SensorSelector*>();
        ASSERT_NE(selector, nullptr);
        channels.analogue[0].range = 1000;
        // Emitting the selector's signal directly does the same as a user picking that sensor id
        // from the list.
        emit selector->selectionChanged(QString::fromUtf8(c.sensorId));
        ++expectedChanges;
        KnobWidget* range = channelPanel.rangeKnob(0);
        ASSERT_EQ(range->seriesValues().size(), c.count);
        EXPECT_DOUBLE_EQ(range->seriesItem(0).Value, c.first);
        EXPECT_DOUBLE_EQ(range->seriesItem(c.count - 1).Value, c.last);
        EXPECT_EQ(labelsOf(*range), c.labels);
        EXPECT_DOUBLE_EQ(channels.analogue[0].range, c.last);
        EXPECT_DOUBLE_EQ(range->seriesValue(), c.last);
        EXPECT_EQ(range->toolTip(), QString::fromUtf8(c.hint));
        // The knob's move onto the new list is the panel's own: no second change after a paint.
        paintAndSettle(range);
        EXPECT_EQ(changed.count(), expectedChanges);
    }
    // The other channels kept their plain-volts list.
    EXPECT_EQ(channelPanel.rangeKnob(1)->seriesValues().size(), 25u);
}

// setSeriesValueNotify writes the model at once. The keyboard and wheel moves arrive later, which
// is why they are awaited with qWaitFor.
TEST_F(ScopeKnobs, KnobChangesReachTheModelAndAreSignalledOnce) {
    sweepPanel.show();
    channelPanel.show();
    QSignalSpy settings(&sweepPanel, &SweepPanel::settingsChanged);
    QSignalSpy trigger(&sweepPanel, &SweepPanel::triggerChanged);
    KnobWidget* rate = sweepPanel.rateKnob();
    rate->setSeriesValueNotify(10000);
    EXPECT_DOUBLE_EQ(sweep.rate, 10000);
    paintAndSettle(rate);
    EXPECT_EQ(settings.count(), 1);
    // Down moves one entry lower, from 10 kHz to 9 kHz; the wheel notch that follows moves back up
    // to 10 kHz. That makes three rate changes, each signalled once, and none of them touches the
    // trigger.
    QTest::keyClick(rate, Qt::Key_Down);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sweep.rate == 9000; }, 2000));
    wheelNotch(rate, 120);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sweep.rate == 10000; }, 2000));
    paintAndSettle(rate);
    EXPECT_EQ(settings.count(), 3);
    EXPECT_EQ(trigger.count(), 0);

    QSignalSpy changed(&channelPanel, &ChannelPanel::channelChanged);
    KnobWidget* range = channelPanel.rangeKnob(0);
    range->setSeriesValueNotify(20);
    EXPECT_DOUBLE_EQ(channels.analogue[0].range, 20);
    QTest::keyClick(range, Qt::Key_Down);
    EXPECT_TRUE(QTest::qWaitFor([&] { return channels.analogue[0].range == 15; }, 2000));
    paintAndSettle(range);
    // The argument of the second signal is the index of the channel that changed, here 0.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 0);

    // The logic range sets the threshold's limits.
    QSignalSpy level(&channelPanel, &ChannelPanel::logicLevelChanged);
    KnobWidget* logic = channelPanel.rangeKnob(kInputLChannel);
    // Changing the logic range raises logicLevelChanged and caps the threshold field at the new
    // range. It does not count as an analogue channel change, so changed stays at 2.
    logic->setSeriesValueNotify(5);
    paintAndSettle(logic);
    EXPECT_DOUBLE_EQ(channels.logic.range, 5);
    EXPECT_EQ(level.count(), 1);
    EXPECT_DOUBLE_EQ(channelPanel.thresholdField()->maximum(), 5);
    EXPECT_EQ(changed.count(), 2);
}

// refresh() copies the model into the knobs silently: painting afterwards must raise none of the
// three signals. 5000 Hz is within the eight-channel limit, so it stays unclamped.
TEST_F(ScopeKnobs, RefreshShowsTheModelWithoutAnnouncingAChange) {
    sweepPanel.show();
    channelPanel.show();
    QSignalSpy settings(&sweepPanel, &SweepPanel::settingsChanged);
    QSignalSpy changed(&channelPanel, &ChannelPanel::channelChanged);
    QSignalSpy level(&channelPanel, &ChannelPanel::logicLevelChanged);
    sweep.rate = 5000;
    channels.analogue[1].range = 50;
    channels.logic.range = 2;
    channelPanel.refresh();
    sweepPanel.refresh();
    EXPECT_DOUBLE_EQ(sweepPanel.rateKnob()->seriesValue(), 5000);
    EXPECT_DOUBLE_EQ(channelPanel.rangeKnob(1)->seriesValue(), 50);
    EXPECT_DOUBLE_EQ(channelPanel.rangeKnob(kInputLChannel)->seriesValue(), 2);
    for (KnobWidget* knob :
         {sweepPanel.rateKnob(), channelPanel.rangeKnob(1), channelPanel.rangeKnob(kInputLChannel)})
        paintAndSettle(knob);
    EXPECT_EQ(settings.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(level.count(), 0);
    EXPECT_DOUBLE_EQ(sweep.rate, 5000);
}

} // namespace
} // namespace harvik::gui

namespace harvik::gui {
namespace {

// Labels drawn with the real font stay whole inside the control and apart from each other.
void expectLabelsInside(const KnobWidget& knob) {
    // The label height is taken from the tight box of "0" and the width from the label's advance.
    // Each box is anchored at the entry's stored LabelX/LabelY as its top-left corner.
    const QFontMetricsF metrics(knob.LabelsFont);
    const double h = metrics.tightBoundingRect(QStringLiteral("0")).height();
    std::vector<QRectF> placed;
    for (const chart::TSeriesValue& e : knob.seriesValues()) {
        // Minor entries and labels the layout chose to drop are not drawn, so they are not
        // checked.
        if (!e.Major || e.LabelDropped)
            continue;
        SCOPED_TRACE(e.Label);
        const QRectF box(e.LabelX, e.LabelY,
                         metrics.horizontalAdvance(QString::fromStdString(e.Label)), h);
        EXPECT_GE(box.left(), 0);
        EXPECT_GE(box.top(), 0);
        EXPECT_LE(box.right(), knob.width());
        EXPECT_LE(box.bottom(), knob.height());
        // Each drawn label is checked against every one placed before it, so any overlapping pair
        // is reported once.
        for (const QRectF& other : placed)
            EXPECT_FALSE(box.intersects(other));
        placed.push_back(box);
    }
}

// Whatever family the labels come out in (the program's own, its fallback, or a wider one at a
// larger size), no two labels lie on one another.
class KnobFonts : public ScopeKnobs,
                  public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(KnobFonts, KnobLabelsStayInsideTheControl) {
    // A family that is not installed would be silently substituted by Qt, so the check would test
    // the wrong font. The assertion fails instead, except for Arial, whose substitution the
    // program accepts.
    const auto [family, points] = GetParam();
    const QFont font(QString::fromLatin1(family), points);
    // Arial is the program's substitution; the others must be installed, not stood in for.
    if (QString::fromLatin1(family) != "Arial")
        ASSERT_EQ(QFontInfo(font).family(), QString::fromLatin1(family)) << "not installed";
    const auto useFont = [&](KnobWidget* knob) {
        knob->LabelsFont = font;
        // relayout() recomputes the label positions for the new font; without it the old positions
        // from the previous font would be measured.
        knob->relayout();
    };
    {
        SCOPED_TRACE("rate");
        useFont(sweepPanel.rateKnob());
        expectLabelsInside(*sweepPanel.rateKnob());
    }
    for (const char* id : {"", "p5", "n50", "pct", "mv"}) {
        SCOPED_TRACE(id);
        // The sensor is applied to the model and the panel refreshed, so each sensor's own range
        // list is laid out before the font is swapped in.
        channels.applySensor(0, sensors.findSensor(id), false);
        channelPanel.refresh();
        useFont(channelPanel.rangeKnob(0));
        expectLabelsInside(*channelPanel.rangeKnob(0));
    }
    useFont(channelPanel.rangeKnob(kInputLChannel));
    expectLabelsInside(*channelPanel.rangeKnob(kInputLChannel));
}

// DejaVu Sans at 9 points is the widest case, a wider family at a larger size.
INSTANTIATE_TEST_SUITE_P(Families, KnobFonts,
                         ::testing::Values(std::pair{"Arial", 7}, std::pair{"Liberation Sans", 7},
                                           std::pair{"DejaVu Sans", 7},
                                           std::pair{"DejaVu Sans", 9}));

// The rate knob's hand-made label places leave room for its labels in the program's own font:
// none of them is dropped there.
TEST_F(ScopeKnobs, RateLabelsAllShownInTheProgramFont) {
    // Here the labels keep the knob's default font, with no relayout.
    for (const chart::TSeriesValue& e : sweepPanel.rateKnob()->seriesValues())
        EXPECT_FALSE(e.Major && e.LabelDropped) << e.Label;
}

// The panels sit in the window's 400-pixel control column, beside its scroll bar and margins.
TEST_F(ScopeKnobs, PanelsFitTheControlColumn) {
    // 400 pixels of column less 40 for the scroll bar and margins.
    constexpr int kRoom = 400 - 40;
    // A long sensor name on the selector does not widen the tab.
    sensors.categories[0].sensors[0].name = std::string(80, 'W');
    channels.applySensor(0, sensors.findSensor("p5"), false);
    channelPanel.refresh();
    // Both whole panels and each channel tab must fit within kRoom at their minimum size hint,
    // even after the long name is applied.
    EXPECT_LE(sweepPanel.minimumSizeHint().width(), kRoom);
    EXPECT_LE(channelPanel.minimumSizeHint().width(), kRoom);
    for (int tab = 0; tab < channelPanel.tabs()->count(); ++tab) {
        SCOPED_TRACE(tab);
        EXPECT_LE(channelPanel.tabs()->widget(tab)->minimumSizeHint().width(), kRoom);
    }
}

} // namespace
} // namespace harvik::gui
