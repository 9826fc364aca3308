/*
 * Checks five small scope helpers against fixed inputs. The first is the rule that decides whether
 * a recorder view keeps following the end of a growing stream. The others are the sample range a
 * view reads, the pacer that limits redraws, the run-time caption, the automatic-save file name
 * and the table-driven debug sequence. Each test calls a helper directly and compares its result
 * with hand-worked values, with no device or window involved.
 */
#include "scope/auto_save.h"
#include "scope/debug_sequence.h"
#include "scope/recorder_follow.h"
#include "scope/run_time_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace harvik::scope {
namespace {

TEST(RecorderFollow, TheViewFollowsTheEndUnlessTheUserScrolledBack) {
    // Each case gives one follow input and whether the view is expected to jump to the end.
    struct Case {
        const char* name;
        FollowInput in;
        bool follows;
    };
    // From the cases and the recorder test, a view that has been shown stops following only when
    // its position lies before (previous samples − window) / previous samples. For 20000 previous
    // samples and a 1000-sample window that is 0.95, so 0.96 follows and 0.9 does not. A first
    // update, or fewer samples than a window, always follows.
    const Case cases[] = {
        {"first update", {false, 0.1, 0, 500, 1000, 1000}, true},
        {"at the end", {true, 1.0, 20000, 21000, 1000, 1000}, true},
        {"inside the last window", {true, 0.96, 20000, 21000, 1000, 1000}, true},
        {"scrolled back", {true, 0.9, 20000, 21000, 1000, 1000}, false},
        {"less data than a window", {true, 0.1, 500, 900, 1000, 1000}, true},
        {"no data shown yet", {false, 0.1, 20000, 21000, 1000, 1000}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(followUpdate(c.in).followEnd, c.follows) << c.name;

    // The durations count intervals between samples: (2001 − 1) / 500 = 4.0 s in total. The shrink
    // ratio is (1001 − 1) / (2001 − 1) = 0.5, the share of the new length that the old data take
    // up.
    const FollowUpdate u = followUpdate({true, 1.0, 1001, 2001, 1000, 500});
    EXPECT_DOUBLE_EQ(u.totalDuration, 4.0);
    EXPECT_DOUBLE_EQ(u.shrinkRatio, 0.5);
}

TEST(RecorderFollow, VisibleSamplesAreWidenedAndClamped) {
    // The fractions 0.5 and 0.6 of 1000 samples become 500 and 600. By default these are widened
    // to 490 and 610, and the full span stays clamped to 0 and 1000.
    EXPECT_EQ(visibleSamples(0.5, 0.6, 1000), (SampleRange{490, 610}));
    EXPECT_EQ(visibleSamples(0, 1, 1000), (SampleRange{0, 1000}));
    // The two extra arguments change how far each end is widened, here giving 470 and 640 instead
    // of the default 490 and 610.
    EXPECT_EQ(visibleSamples(0.5, 0.6, 1000, -30, 20), (SampleRange{470, 640}));
    // With no samples the range is empty rather than negative.
    EXPECT_EQ(visibleSamples(0, 1, 0), (SampleRange{0, 0}));
    // Far beyond 32 bits.
    const std::uint64_t big = 1ull << 40;
    // A count of 2^40 must keep its full width, so the start is exactly half of it less the
    // default ten.
    EXPECT_EQ(visibleSamples(0.5, 1, big).first, big / 2 - 10);
}

TEST(RecorderFollow, RedrawsAreAtMostFortyPerSecond) {
    RedrawPacer pacer;
    std::vector<std::int64_t> drawn;
    // Data arrive every 5 ms for 200 ms.
    for (std::int64_t t = 0; t <= 200; t += 5)
        if (pacer.request(t) || pacer.poll(t))
            drawn.push_back(t);
    // Forty redraws a second means one every 25 ms. Of the requests arriving every 5 ms, only
    // those at multiples of 25 are drawn, whether by request or by poll.
    EXPECT_EQ(drawn, (std::vector<std::int64_t>{0, 25, 50, 75, 100, 125, 150, 175, 200}));
    // A refused request is drawn by the next poll after the interval.
    RedrawPacer late;
    // The first request after a long pause is drawn at once.
    EXPECT_TRUE(late.request(1000));
    // Refused because only 10 ms have passed, but the request is remembered.
    EXPECT_FALSE(late.request(1010));
    // A poll at 20 ms is still inside the 25 ms interval.
    EXPECT_FALSE(late.poll(1020));
    // At 1000 + 25 the remembered request is drawn.
    EXPECT_TRUE(late.poll(1025));
    // Nothing is pending any more, so a later poll draws nothing.
    EXPECT_FALSE(late.poll(1100));
}

TEST(RunTimeText, BelowAndAboveOneDay) {
    // The argument is in days. Below one day the text shows hours, minutes, seconds and
    // milliseconds.
    EXPECT_EQ(runTimeText(0), "[ 00:00:00:000 ]");
    // 3661.5 s is one hour, one minute, one second and 500 ms.
    EXPECT_EQ(runTimeText(3661.5 / 86400), "[ 01:01:01:500 ]");
    // From one day up the text switches to days/hours:minutes:seconds, so 1.5 days shows 1 day and
    // 12 hours.
    EXPECT_EQ(runTimeText(1.5), "[ 01/12:00:00 ]");
    EXPECT_EQ(runTimeText(12.25), "[ 12/06:00:00 ]");
}

TEST(AutoSave, TwoSavesWithinOneSecondNeverShareAName) {
    const test::TempDir temp;
    const auto dir = temp / "Harvik";
    std::tm t{};
    // std::tm counts years from 1900 and months from zero. The name shows a two-digit year and a
    // month one higher than tm_mon.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    // The file goes into a Data folder under the given directory, with the time stamp in the name.
    const auto first = autoSavePath(dir, t);
    EXPECT_EQ(first, dir / "Data" / "Harvik 26.12.31 23-59-58.hk");
    // Creating the first file makes the same second produce a clash, which the next call must
    // avoid.
    std::ofstream(first) << "x";
    const auto second = autoSavePath(dir, t);
    EXPECT_NE(second, first);
    EXPECT_EQ(second.parent_path(), dir / "Data");
    EXPECT_EQ(second.extension(), ".hk");
}

TEST(DebugSequence, StepsFollowTheTableAndRestartWithoutADevice) {
    DebugSequence seq;
    std::vector<std::pair<std::int64_t, std::vector<DebugAction>>> acted;
    // Twenty-five ticks with a device present. Only the ticks listed in the expected table produce
    // actions.
    for (std::int64_t n = 0; n < 25; ++n) {
        const auto actions = seq.step(true);
        if (!actions.empty())
            acted.emplace_back(n, std::vector(actions.begin(), actions.end()));
    }
    using A = DebugAction;
    const std::vector<std::pair<std::int64_t, std::vector<DebugAction>>> expected = {
        {0, {A::SingleEndedNoAmplifier, A::AllRanges500, A::StartRun}},
        {3, {A::BeepHigh, A::AllRanges01}},
        {8, {A::BeepHigh, A::Differential}},
        {11, {A::BeepHigh, A::AmplifierOn}},
        {14, {A::StopRun}},
        {15, {A::OpenProbeSetup}},
        {18, {A::ProbeLevelHigh}},
        {21, {A::StopProbeRun}},
        {22, {A::CloseProbeSetup, A::BeepLow}},
    };
    EXPECT_EQ(acted, expected);

    // A tick without a device returns nothing and rewinds the counter to zero.
    EXPECT_TRUE(seq.step(false).empty());
    EXPECT_EQ(seq.count(), 0);
    EXPECT_EQ(seq.step(true).size(), 3u); // step 0 again
}

} // namespace
} // namespace harvik::scope
