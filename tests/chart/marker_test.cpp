#include "chart/marker_model.h"
#include "chart/marker_readout.h"

#include <gtest/gtest.h>

namespace harvik::chart {
namespace {

// A time axis 0 ... 10 s over pixels 50 ... 550 (the plotting rectangle's extent).
constexpr AxisMapping kTime{0, 10, 50, 550};

TEST(MarkerModel, InitialPositionFromTheAxis) {
    MarkerModel m;
    m.InitAxisPos = 1;
    m.axisChanged();
    EXPECT_TRUE(m.update(kTime, 50, 550));
    EXPECT_DOUBLE_EQ(m.value(), 10);
    EXPECT_DOUBLE_EQ(m.pixel(), 550);
    EXPECT_FALSE(m.update(kTime, 50, 550)); // nothing changed since
}

TEST(MarkerModel, ZoomKeepsScreenMarkersAndSignalMarkersApart) {
    MarkerModel screen;
    MarkerModel signal;
    signal.Attach = MarkerAttach::maToSignal;
    for (MarkerModel* m : {&screen, &signal}) {
        m->setValue(5);
        m->update(kTime, 50, 550);
    }
    const AxisMapping zoomed{4, 6, 50, 550};
    EXPECT_FALSE(screen.update(zoomed, 50, 550)); // the middle of 4 ... 6 is 5 as well
    EXPECT_DOUBLE_EQ(screen.pixel(), 300);
    const AxisMapping shifted{5, 7, 50, 550};
    EXPECT_TRUE(screen.update(shifted, 50, 550));
    EXPECT_DOUBLE_EQ(screen.value(), 6);
    EXPECT_FALSE(signal.update(shifted, 50, 550));
    EXPECT_DOUBLE_EQ(signal.value(), 5);
    EXPECT_DOUBLE_EQ(signal.pixel(), 50);
}

// Axes added beside the plot narrow it: a screen marker at its old edge moves inside and reads
// the time there, never one left of the chart.
TEST(MarkerModel, AScreenMarkerStaysInsideANarrowedPlot) {
    MarkerModel m;
    m.axisChanged();
    m.update(kTime, 50, 550);
    ASSERT_DOUBLE_EQ(m.pixel(), 50);
    const AxisMapping narrowed{0, 10, 150, 550};
    m.update(narrowed, 150, 550);
    EXPECT_DOUBLE_EQ(m.pixel(), 150);
    EXPECT_DOUBLE_EQ(m.value(), 0);
}

TEST(MarkerModel, AnotherAxisKeepsTheValueClamped) {
    MarkerModel trigger;
    trigger.Attach = MarkerAttach::maToSignal;
    trigger.InitAxisPos = 0.75;
    trigger.InitRePos = MarkerInitPos::mipValue;
    const AxisMapping first{-10, 10, 400, 0}; // vertical: minimum at the bottom
    trigger.axisChanged();
    trigger.update(first, 0, 400);
    EXPECT_DOUBLE_EQ(trigger.value(), 5);
    EXPECT_DOUBLE_EQ(trigger.pixel(), 100);
    trigger.axisChanged();
    trigger.update({-2, 2, 400, 0}, 0, 400);
    EXPECT_DOUBLE_EQ(trigger.value(), 2);
    trigger.reset(); // by InitPos: back to 0.75 of the axis
    trigger.update({-2, 2, 400, 0}, 0, 400);
    EXPECT_DOUBLE_EQ(trigger.value(), 1);
}

TEST(MarkerModel, OutsideTheRectangleHiddenOrClipped) {
    MarkerModel hide;
    hide.Options.HideOutsideRect = true;
    hide.Attach = MarkerAttach::maToSignal;
    hide.setValue(12);
    hide.update(kTime, 50, 550);
    EXPECT_TRUE(hide.hidden());
    MarkerModel clip;
    clip.Options.ClipOutsideRect = true;
    clip.setValue(-3);
    clip.update(kTime, 50, 550);
    EXPECT_FALSE(clip.hidden());
    EXPECT_DOUBLE_EQ(clip.pixel(), 50);
}

TEST(MarkerModel, DragKeepsTheGrabOffsetAndStaysInside) {
    MarkerModel m;
    m.setValue(5);
    m.update(kTime, 50, 550);
    m.startDrag(303); // 3 px right of the line
    EXPECT_TRUE(m.dragTo(353, kTime, 50, 550));
    EXPECT_DOUBLE_EQ(m.value(), 6);
    m.dragTo(2000, kTime, 50, 550);
    EXPECT_DOUBLE_EQ(m.value(), 10);
    m.endDrag();
    EXPECT_FALSE(m.dragging());
}

TEST(MarkerReadout, TimesFrequencyAndSpeed) {
    const TimeAxisFormat ms{-3, 3, "с", '.', 0};
    const struct {
        double t1, t2;
        int angle;
        const char *t, *f, *rpm;
    } cases[] = {
        {0, 0.1, 720, "100 мс", "10 Гц", "1200 об/мин"},
        {0.1, 0, 720, "-100 мс", "10 Гц", "1200 об/мин"}, // marker 2 left of marker 1
        {0, 20, 720, "20 с", "-", "-"},                   // 6 об/мин is below the range
        {0, 0, 720, "0 с", "-", "-"},
        {0, 0.001, 90, "1 мс", "1 КГц", "-"}, // 15 000 об/мин is out of range
        {0, 0.1, 0, "100 мс", "10 Гц", "-"},  // an angle of 0 never divides
        {0, 0.1, 360, "100 мс", "10 Гц", "600 об/мин"},
    };
    for (const auto& c : cases) {
        const MarkerReadout r = markerReadout(c.t1, c.t2, ms, true, c.angle);
        EXPECT_EQ(r.T, c.t) << c.t1 << " " << c.t2;
        EXPECT_EQ(r.F, c.f) << c.t1 << " " << c.t2;
        EXPECT_EQ(r.Rpm, c.rpm) << c.t1 << " " << c.t2 << " " << c.angle;
    }
    const MarkerReadout plain = markerReadout(0.0125, 0.1125, ms, false, 720);
    EXPECT_EQ(plain.T1, "12.5 мс");
    EXPECT_EQ(plain.T2, "112.5 мс");
    EXPECT_EQ(plain.Rpm, "");
}

} // namespace
} // namespace harvik::chart
