#pragma once
// The service test of "-DEBUG": a test toggle and a range field for the tool bar. While the
// toggle is down a one-second timer steps the test sequence and carries its actions out on the
// oscilloscope window through DebugTarget.

#include "scope/debug_sequence.h"

#include <QTimer>
#include <QWidget>

#include <filesystem>

class QLineEdit;
class QToolButton;

namespace harvik::gui {

inline constexpr double kDebugHighRange = 500;
inline constexpr double kDebugLowRange = 0.1;
inline constexpr int kDebugBeepHighHz = 1000;
inline constexpr int kDebugBeepLowHz = 500;
inline constexpr int kDebugBeepMs = 100;

// The logic-probe setup run the sequence opens.
struct ProbeTestRun {
    double range = 5;
    bool pulseDetector = true;
    double triggerLevel = -2.5;
};
inline constexpr double kDebugProbeLevelHigh = 2.5;

// What the sequence does in the oscilloscope window.
class DebugTarget {
public:
    virtual ~DebugTarget() = default;
    virtual bool deviceAttached() const = 0;
    // Loads a settings file (relative to the data folder) with the workspace load mask.
    virtual void loadTestSettings(const std::filesystem::path& relativeFile) = 0;
    virtual void setAutoMarkSetup(bool on) = 0;
    // The same value on all nine range selectors.
    virtual void setAllRanges(double value) = 0;
    virtual void setDifferentialInput(bool on) = 0; // channel 8
    virtual void setAmplifier(bool on) = 0;         // channel 8's x5 amplifier
    virtual void startContinuousRun() = 0;
    virtual void stopRun() = 0;
    // The desktop's beep: the tone and length are what the sequence asks for.
    virtual void beep(int hz, int ms);
    // The logic-probe setup window; a window without one leaves these steps out.
    virtual void openProbeSetup(const ProbeTestRun& run);
    virtual void setProbeTriggerLevel(double volts);
    virtual void stopProbeRun();
    virtual void closeProbeSetup();
};

class DebugRunner : public QWidget {
    Q_OBJECT
public:
    explicit DebugRunner(DebugTarget& target, QWidget* parent = nullptr);

    QToolButton* testButton() const { return testButton_; }
    QLineEdit* rangeField() const { return rangeField_; }
    bool stepping() const { return timer_.isActive(); }

    // One tick of the step timer.
    void step();

private:
    void setTesting(bool on);
    void applyRangeField();
    void perform(scope::DebugAction action);

    DebugTarget& target_;
    scope::DebugSequence sequence_;
    QTimer timer_;
    QToolButton* testButton_ = nullptr;
    QLineEdit* rangeField_ = nullptr;
};

} // namespace harvik::gui
