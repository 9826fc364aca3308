/*
 * Tests the scroll bar's zoom model and the frame counter. ScrollControlModel keeps a data range,
 * a window given as start and length fractions of that range, and a zoom step from 21 ratios
 * between 2000:1 and 1:2000. It announces the visible range through OnSetAxisMinMax and OnChanged,
 * and derives the axis title, label prefix and grid increment from that range. The oscilloscope
 * axis type stops at 1:1, while the recorder type can zoom out further and sets its window against
 * a separate data length. FrameCounter keeps a frame number in 1 ... count, raises OnChangeFrame
 * only on a change, and plays forward by ticks.
 */
#include "chart/frame_counter.h"
#include "chart/scroll_control.h"

#include <gtest/gtest.h>

#include <vector>

namespace harvik::chart {
namespace {

struct VisibleRange {
    double from;
    double to;
};

// A bar's model over 0 ... 100 s with the oscilloscope's axis title, recording every visible
// range it announces.
class ScrollModel : public ::testing::Test {
protected:
    // Every fixture starts at 0 ... 100 s, 1:1, on the default oscilloscope axis type. The
    // callbacks are set before setRange so that its announcements are recorded.
    void SetUp() override {
        model.AxisName = "Время";
        model.AxisDimension = "с";
        model.OnSetAxisMinMax = [this](double from, double to) {
            ranges.push_back({from, to});
        };
        model.OnChanged = [this] {
            ++changes;
        };
        model.setRange(Placement::Start, 100, 0);
    }
    // The window is stored as fractions and scaled back by the range, hence the 1e-9 tolerance.
    void expectVisible(double from, double to) {
        EXPECT_NEAR(model.visibleMin(), from, 1e-9);
        EXPECT_NEAR(model.visibleMax(), to, 1e-9);
    }

    ScrollControlModel model;
    std::vector<VisibleRange> ranges;
    int changes = 0;
};

TEST(ZoomSteps, CaptionsAndHints) {
    EXPECT_EQ(zoomStepCaption(0), "2000:1");
    EXPECT_EQ(zoomStepCaption(9), "2:1");
    EXPECT_EQ(zoomStepCaption(kOneToOneStep), "1:1");
    EXPECT_EQ(zoomStepCaption(20), "1:2000");
    EXPECT_EQ(zoomStepHint(0), "Увеличить в 2000");
    EXPECT_EQ(zoomStepHint(kOneToOneStep), "Установить масштаб 1:1");
    // Step 11, one past 1:1, is 1:2. Index 21 is past the table and gives an empty caption.
    EXPECT_EQ(zoomStepHint(11), "Уменьшить в 2");
    EXPECT_EQ(zoomStepCaption(21), "");
}

TEST_F(ScrollModel, OscilloscopeStepsEndAtOneToOne) {
    // The oscilloscope allows only steps 0 ... 10, so a request for step 15 is clamped to 1:1.
    EXPECT_EQ(model.usableSteps(), 11);
    EXPECT_EQ(model.zoomIndex(), kOneToOneStep);
    EXPECT_FALSE(model.canZoomOut());
    EXPECT_TRUE(model.canZoomIn());
    model.setZoomStep(15);
    EXPECT_EQ(model.zoomIndex(), kOneToOneStep);
    model.setAxisType(AxisType::atRec);
    // The recorder allows all 21 steps. Switching back from step 20 clamps the step to 1:1 again.
    EXPECT_EQ(model.usableSteps(), 21);
    EXPECT_TRUE(model.canZoomOut());
    model.setZoomStep(20);
    model.setAxisType(AxisType::atOsc); // back to the oscilloscope's last step
    EXPECT_EQ(model.zoomIndex(), kOneToOneStep);
    model.setZoomStep(0);
    EXPECT_FALSE(model.canZoomIn());
}

TEST_F(ScrollModel, ZoomKeepsTheCentreAndAnnouncesTheNewRange) {
    ranges.clear();
    // From 1:1, zooming in gives 2:1 about the centre, a 50 s window around 50. Each change is
    // announced once, so two zooms in and two out give four ranges.
    model.zoomIn();
    expectVisible(25, 75);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_DOUBLE_EQ(ranges[0].from, 25);
    model.zoomIn(); // 5:1 about the centre
    expectVisible(40, 60);
    model.zoomOut();
    model.zoomOut();
    expectVisible(0, 100);
    EXPECT_EQ(ranges.size(), 4u);
}

TEST_F(ScrollModel, RangeChangesSmallerThanABillionthAreNotAnnounced) {
    ranges.clear();
    changes = 0;
    // OnChanged still fires for the tiny change; only the axis announcement is held back. A
    // half-length window then announces 0 ... 50.
    model.applyWindow(0, 1 + 1e-11);
    EXPECT_TRUE(ranges.empty());
    EXPECT_EQ(changes, 1);
    model.applyWindow(0, 0.5);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_DOUBLE_EQ(ranges[0].to, 50);
}

TEST_F(ScrollModel, RecorderWindowIsAFractionOfTheData) {
    model.setAxisType(AxisType::atRec);
    // At 1:1 the window is 10 s, a quarter of the 40 s of data. Each zoom-out step lengthens it up
    // to the data's end. At 1:2000 it would be 20 000 s, which is allowed only with
    // EnableRecZoomOut.
    model.setRangeRec(Placement::Start, 10, 40, 0);
    expectVisible(0, 10); // 1:1 shows a quarter
    model.setZoomStep(kOneToOneStep + 1);
    expectVisible(0, 20); // 1:2 shows half
    model.setZoomStep(20);
    expectVisible(0, 40); // never more than the data...
    model.EnableRecZoomOut = true;
    model.applyStep(20, Placement::KeepPoint, 0.5);
    expectVisible(0, 20000); // ...unless zoom-out past the data is allowed
    // Covered means the window spans all the data, so there is nothing to scroll.
    EXPECT_TRUE(model.scrollBar().Covered);
}

TEST_F(ScrollModel, RecorderZoomInFromAWindowSetApartFromTheSteps) {
    model.setAxisType(AxisType::atRec);
    model.setRangeRec(Placement::Start, 100, 100, 0);
    model.applyStep(5, Placement::Start, 0); // 50:1
    // A window of 0.8 from 0.1 matches no step. zoomInTarget picks 2:1, whose 0.5 is the nearest
    // length narrower than 0.8, and zoomIn centres it on 0.5 to show 25 ... 75.
    model.setWindow(0.8, 0.1);
    EXPECT_EQ(model.zoomInTarget(), 9); // 2:1 is the nearest that narrows 0.8
    model.zoomIn();
    expectVisible(25, 75);
    model.setWindow(0.001, 0.5); // narrower than the previous step: plain previous step
    EXPECT_EQ(model.zoomInTarget(), 8);
}

TEST_F(ScrollModel, GrowingRangeKeepsTheEndOrTheSameTimes) {
    model.setAxisType(AxisType::atRec);
    // End placement keeps the window at the end: as the data grows from 20 to 40 s, 10 ... 20
    // becomes 30 ... 40.
    model.setRangeRec(Placement::End, 10, 20, 0);
    expectVisible(10, 20);
    model.setRange(Placement::End, 40, 0);
    expectVisible(30, 40);

    ScrollControlModel growing;
    growing.setRange(Placement::Start, 10, 0);
    growing.setWindow(0.2, 0.4);
    growing.setGrowthRatio(0.5);
    // With growth ratio 0.5, doubling the range from 10 to 20 keeps winStr at 0.2 but cuts winLen
    // from 0.4 to 0.1, so the visible times become 4 ... 6.
    growing.setRange(Placement::Growth, 20, 0);
    EXPECT_DOUBLE_EQ(growing.winStr(), 0.2);
    EXPECT_DOUBLE_EQ(growing.winLen(), 0.1);
    EXPECT_NEAR(growing.visibleMin(), 4, 1e-9);
    EXPECT_NEAR(growing.visibleMax(), 6, 1e-9);
}

struct PlacementCase {
    Placement placement;
    double x;
    double start;
    double end;
};

TEST_F(ScrollModel, PlacementsOfAStepWindow) {
    model.setWindow(0.5, 0.5); // the current window: 50 ... 100
    // Step 9 spans half the data. Start, Centre and End place it against the data. The point at x
    // = 0.2 of the current window is 0.6 of the data: AroundPoint centres on it (0.6 ± 0.25), and
    // KeepPoint keeps it at the same fraction (start 0.6 − 0.2 × 0.5 = 0.5).
    const PlacementCase cases[] = {
        {Placement::Start, 0, 0, 0.5},       {Placement::Centre, 0, 0.25, 0.75},
        {Placement::End, 0, 0.5, 1},         {Placement::AroundPoint, 0.2, 0.35, 0.85},
        {Placement::KeepPoint, 0.2, 0.5, 1}, {Placement::KeepPoint, 0.6, 0.5, 1},
        {Placement::Growth, 0.2, 0.5, 1}, // no growth ratio: as KeepPoint
    };
    for (const auto& c : cases) {
        const Window w = model.windowForStep(9, c.placement, c.x);
        EXPECT_NEAR(w.Start, c.start, 1e-12) << static_cast<int>(c.placement);
        EXPECT_NEAR(w.End, c.end, 1e-12) << static_cast<int>(c.placement);
    }
    // The point keeps its place: at x = 0.2 of 50 ... 100 lies 60, in 20:1 too.
    const Window w = model.windowForStep(6, Placement::KeepPoint, 0.2);
    EXPECT_NEAR(w.Start + 0.2 * (w.End - w.Start), 0.6, 1e-12);
}

TEST_F(ScrollModel, NearestStepToAFactor) {
    EXPECT_EQ(model.nearestStep(0.3), 8);
    EXPECT_EQ(model.nearestStep(1.4), kOneToOneStep);
    EXPECT_EQ(model.nearestStep(3.6), kOneToOneStep); // atOsc stops at 1:1
    model.setAxisType(AxisType::atRec);
    EXPECT_EQ(model.nearestStep(3.6), 12);
    EXPECT_EQ(model.nearestStep(1e-9), 0);
}

TEST_F(ScrollModel, LabelsPrefixAndTitleFollowTheWindow) {
    model.setRange(Placement::Start, 0.02, 0);
    // A 0.02 s range chooses exponent -3, so the title reads ms, a label shows 20, and the grid
    // steps by 1 ms.
    EXPECT_EQ(model.exponent(), -3);
    EXPECT_EQ(model.axisTitle(), "Время, мс");
    EXPECT_EQ(model.labelText(0.02, false), "20");
    EXPECT_EQ(model.labelText(0.02, true), "20 мс");
    EXPECT_DOUBLE_EQ(model.gridIncrement(), 0.001);

    model.setRange(Placement::Start, 2e-5, 0);
    EXPECT_EQ(model.axisTitle(), "Время, мкс");
    // With the exponent kept at -3 or above, 2e-5 s is written as 0.02 ms instead of in µs.
    model.setAxisExpRange(-4, 13); // truncated to -3 ... 12
    EXPECT_EQ(model.axisExpMin(), -3);
    EXPECT_EQ(model.axisExpMax(), 12);
    EXPECT_EQ(model.axisTitle(), "Время, мс");
    EXPECT_EQ(model.labelText(2e-5, false), "0.02");
}

TEST_F(ScrollModel, ClockTimeBeyondTheJumpRange) {
    // A range longer than RangeJmpTime (600 s) switches to clock labels with 300 s grid steps, and
    // the unit leaves the title. A window of 0.1, 360 s, goes back to seconds.
    model.EnableJmpTime = true;
    model.RangeJmpTime = 600;
    model.setRange(Placement::Start, 3600, 0);
    EXPECT_EQ(model.labelFormat(), AxisFormat::afDateTime);
    EXPECT_EQ(model.axisTitle(), "Время");
    EXPECT_EQ(model.labelText(3600, false), "01:00");
    EXPECT_DOUBLE_EQ(model.gridIncrement(), 300);
    model.applyWindow(0, 0.1); // up to 360 s
    EXPECT_EQ(model.labelFormat(), AxisFormat::afNorm);
    EXPECT_EQ(model.axisTitle(), "Время, с");
}

TEST_F(ScrollModel, ScrollBarMapsTheWindow) {
    EXPECT_TRUE(model.scrollBar().Covered);
    EXPECT_EQ(model.scrollBar().Page, kScrollRange);
    model.scrollTo(100);
    expectVisible(0, 100); // covering the data, scrolling does nothing

    model.zoomIn(); // 25 ... 75
    const ScrollBarState s = model.scrollBar();
    EXPECT_FALSE(s.Covered);
    // When the window covers everything, the page equals kScrollRange. The 25 ... 75 window gives
    // a page of half that, position 0.25 and a line of a tenth of the page.
    EXPECT_EQ(s.Page, 500'000'000);
    EXPECT_EQ(s.Position, 250'000'000);
    EXPECT_EQ(s.Line, 50'000'000);
    // Position 4e8 maps to 40 s, giving a window of 40 ... 90. 9e8 would run past the end, so the
    // window is held at 50 ... 100.
    model.scrollTo(400'000'000);
    expectVisible(40, 90);
    model.scrollTo(900'000'000); // past the end: the window stops there
    expectVisible(50, 100);
}

TEST_F(ScrollModel, KeyAndWheelMoves) {
    model.zoomIn();
    model.zoomIn(); // 40 ... 60
    // Moves are fractions of the 20 s window: 0.1 shifts 2 s and -1 a full window. wheel(2, false)
    // shifts 4 s and wheel(-1, true) a full page. Every move stops at the data ends.
    model.moveBy(0.1);
    expectVisible(42, 62);
    model.moveBy(-1);
    expectVisible(22, 42);
    model.wheel(2, false);
    expectVisible(26, 46);
    model.wheel(-1, true);
    expectVisible(6, 26);
    model.moveToEnd();
    expectVisible(80, 100);
    model.moveToStart();
    expectVisible(0, 20);
    model.moveBy(-0.1);
    expectVisible(0, 20);
}

TEST(FrameCounter, MovesAndTheirEnableRules) {
    FrameCounter frames;
    std::vector<int> raised;
    frames.OnChangeFrame = [&](int f) {
        raised.push_back(f);
    };
    // Without a count, moves raise nothing and play is unavailable.
    frames.next();
    frames.last();
    EXPECT_TRUE(raised.empty()); // no frames, nothing happens
    EXPECT_FALSE(frames.canPlay());
    frames.setCount(5);
    EXPECT_FALSE(frames.canFirst());
    EXPECT_FALSE(frames.canPrev());
    EXPECT_TRUE(frames.canNext());
    frames.next();
    frames.last();
    EXPECT_FALSE(frames.canNext());
    EXPECT_FALSE(frames.canLast());
    frames.prev();
    frames.first();
    // Starting at frame 1 of 5: next gives 2, last 5, prev 4 and first 1.
    EXPECT_EQ(raised, (std::vector<int>{2, 5, 4, 1}));
    frames.first();
    EXPECT_EQ(raised.size(), 4u); // no change, no event
    // The first argument is the frame and the second the count, so frame 9 of 3 is clamped to 3.
    frames.set(9, 3);
    EXPECT_EQ(frames.number(), 3);
}

TEST(FrameCounter, PlayRestartsFromTheLastAndStopsThere) {
    FrameCounter frames;
    frames.set(3, 3);
    // Play started on the last frame restarts at 1. The tick that reaches the last frame returns
    // false and stops play.
    frames.togglePlay();
    EXPECT_TRUE(frames.playing());
    EXPECT_EQ(frames.number(), 1);
    EXPECT_TRUE(frames.playTick());
    EXPECT_FALSE(frames.playTick());
    EXPECT_EQ(frames.number(), 3);
    EXPECT_FALSE(frames.playing());
    frames.setNumber(1);
    frames.togglePlay();
    frames.togglePlay(); // pause
    EXPECT_FALSE(frames.playing());
    EXPECT_EQ(frames.number(), 1);
}

TEST(FrameCounter, TypedNumbersAreClampedOrIgnored) {
    FrameCounter frames;
    frames.set(2, 40);
    const struct {
        const char* text;
        bool taken;
        int frame;
    } cases[] = {
        {"0", true, 1},    {"99", true, 40},      {"17", true, 17},   {"", false, 17},
        {"1a", false, 17}, {"123456", false, 17}, {"00007", true, 7}, {"-3", false, 7},
    };
    // Empty text, non-digits, minus signs and six digits are refused, and the frame is kept.
    // Accepted numbers may have leading zeros and are clamped to 1 ... 40.
    for (const auto& c : cases) {
        EXPECT_EQ(frames.typed(c.text), c.taken) << c.text;
        EXPECT_EQ(frames.number(), c.frame) << c.text;
    }
}

} // namespace
} // namespace harvik::chart
