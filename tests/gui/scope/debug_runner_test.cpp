// The "-DEBUG" test sequence as the window sees it: the calls each step makes, in order, the
// restart after the device went away, and the range field.

#include "gui/scope/debug_runner.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace harvik::gui {
namespace {

// Records each call as a short text line so a test can compare whole sequences; attached lets a
// test make the device go away.
class RecordingTarget final : public DebugTarget {
public:
    bool attached = true;
    std::vector<std::string> calls;

    bool deviceAttached() const override { return attached; }
    void loadTestSettings(const std::filesystem::path& file) override {
        calls.push_back("load " + file.string());
    }
    void setAutoMarkSetup(bool on) override { calls.push_back("auto " + flag(on)); }
    void setAllRanges(double value) override { calls.push_back("ranges " + number(value)); }
    void setDifferentialInput(bool on) override { calls.push_back("differential " + flag(on)); }
    void setAmplifier(bool on) override { calls.push_back("amplifier " + flag(on)); }
    void startContinuousRun() override { calls.push_back("start"); }
    void stopRun() override { calls.push_back("stop"); }
    void beep(int hz, int ms) override {
        calls.push_back("beep " + std::to_string(hz) + " " + std::to_string(ms));
    }
    void openProbeSetup(const ProbeTestRun& run) override {
        calls.push_back("probe open " + number(run.range) + " " + flag(run.pulseDetector) + " " +
                        number(run.triggerLevel));
    }
    void setProbeTriggerLevel(double volts) override {
        calls.push_back("probe level " + number(volts));
    }
    void stopProbeRun() override { calls.push_back("probe stop"); }
    void closeProbeSetup() override { calls.push_back("probe close"); }

    // Returns the calls so far and empties the list, so each check sees only new calls.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

private:
    static std::string flag(bool on) { return on ? "on" : "off"; }
    // QString::number drops trailing zeros, giving "500", "0.1" and "-2.5" rather than fixed
    // decimals.
    static std::string number(double v) { return QString::number(v).toStdString(); }
};

using Calls = std::vector<std::string>;

TEST(DebugRunnerTest, EachStepDrivesTheWindowInTheSequenceOrder) {
    RecordingTarget target;
    DebugRunner runner(target);
    // The press loads the test settings and switches auto mark setup off at once; the later
    // actions come only from step().
    runner.testButton()->click();
    EXPECT_EQ(target.take(), (Calls{"load Options/Test/Шум2.ini", "auto off"}));
    EXPECT_TRUE(runner.stepping());

    std::vector<std::pair<int, Calls>> seen;
    // 25 steps cover the whole sequence; steps that make no call are left out of seen, so the gaps
    // show the waits, such as steps 1 and 2 between starting the run and the next beep.
    for (int n = 0; n < 25; ++n) {
        runner.step();
        if (auto calls = target.take(); !calls.empty())
            seen.emplace_back(n, std::move(calls));
    }
    const std::vector<std::pair<int, Calls>> expected = {
        {0, {"differential off", "amplifier off", "ranges 500", "start"}},
        {3, {"beep 1000 100", "ranges 0.1"}},
        {8, {"beep 1000 100", "differential on"}},
        {11, {"beep 1000 100", "amplifier on"}},
        {14, {"stop"}},
        {15, {"probe open 5 on -2.5"}},
        {18, {"probe level 2.5"}},
        {21, {"probe stop"}},
        {22, {"probe close", "beep 500 100"}},
    };
    EXPECT_EQ(seen, expected);

    // A second click stops stepping and makes no call.
    runner.testButton()->click();
    EXPECT_FALSE(runner.stepping());
    EXPECT_TRUE(target.take().empty());
}

TEST(DebugRunnerTest, SequenceStartsOverAfterTheDeviceWentAwayAndOnEachPress) {
    const Calls firstStep = {"differential off", "amplifier off", "ranges 500", "start"};
    RecordingTarget target;
    DebugRunner runner(target);
    runner.testButton()->click();
    target.take();
    for (int n = 0; n < 5; ++n)
        runner.step();
    target.take();

    // A step with the device gone makes no call, and the next step with it back starts again from
    // the first step.
    target.attached = false;
    runner.step();
    EXPECT_TRUE(target.take().empty());
    target.attached = true;
    runner.step();
    EXPECT_EQ(target.take(), firstStep);

    runner.step();
    runner.testButton()->click(); // released
    runner.testButton()->click(); // pressed again
    target.take();
    // After release and a new press, the next step is again the first one.
    runner.step();
    EXPECT_EQ(target.take(), firstStep);
}

TEST(DebugRunnerTest, RangeFieldSetsAllRangesOnEnter) {
    struct Case {
        const char* text;
        Calls calls;
    };
    // A comma is accepted as the decimal point and surrounding spaces are trimmed; text, negative
    // and empty values set nothing.
    const Case cases[] = {
        {"20", {"ranges 20"}},
        {" 0,5 ", {"ranges 0.5"}},
        {"0.2", {"ranges 0.2"}},
        {"abc", {}},
        {"-3", {}},
        {"", {}},
    };
    RecordingTarget target;
    DebugRunner runner(target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        runner.rangeField()->setText(QString::fromUtf8(c.text));
        QTest::keyClick(runner.rangeField(), Qt::Key_Return);
        // take() empties the list, so each case checks only its own calls.
        EXPECT_EQ(target.take(), c.calls);
    }
}

} // namespace
} // namespace harvik::gui
