/*
 * Drives the service test: the toggle starts and stops a timer whose ticks ask the DebugSequence
 * for actions and carry each one out on the DebugTarget. Starting loads the test settings, turns
 * automatic mark set-up off and resets the sequence, in that order, before the first tick.
 * DebugTarget's default hooks make a plain desktop beep and skip the probe steps.
 */
#include "gui/scope/debug_runner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>

namespace harvik::gui {

// The tone and length are dropped, because QApplication::beep takes no such parameters.
void DebugTarget::beep(int, int) {
    QApplication::beep();
}

void DebugTarget::openProbeSetup(const ProbeTestRun&) {}
void DebugTarget::setProbeTriggerLevel(double) {}
void DebugTarget::stopProbeRun() {}
void DebugTarget::closeProbeSetup() {}

DebugRunner::DebugRunner(DebugTarget& target, QWidget* parent) : QWidget(parent), target_(target) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    testButton_ = new QToolButton(this);
    testButton_->setObjectName(QStringLiteral("debugTest"));
    testButton_->setText(QStringLiteral("Тест"));
    testButton_->setCheckable(true);
    rangeField_ = new QLineEdit(this);
    rangeField_->setObjectName(QStringLiteral("debugRange"));
    layout->addWidget(testButton_);
    layout->addWidget(rangeField_);

    timer_.setInterval(static_cast<int>(scope::kDebugStepMs));
    connect(&timer_, &QTimer::timeout, this, &DebugRunner::step);
    connect(testButton_, &QToolButton::toggled, this, &DebugRunner::setTesting);
    connect(rangeField_, &QLineEdit::returnPressed, this, &DebugRunner::applyRangeField);
}

void DebugRunner::setTesting(bool on) {
    // Stopping leaves the sequence where it was; it is reset only on the next start.
    if (!on) {
        timer_.stop();
        return;
    }
    target_.loadTestSettings(scope::kDebugSettingsFile);
    target_.setAutoMarkSetup(false);
    sequence_.reset();
    timer_.start();
}

void DebugRunner::applyRangeField() {
    bool ok = false;
    // A comma is accepted as the decimal sign, so "0,5" becomes 0.5. Empty text, text that is not
    // a number, zero, negatives and infinities leave the ranges unchanged.
    const double value =
        rangeField_->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && std::isfinite(value) && value > 0)
        target_.setAllRanges(value);
}

void DebugRunner::step() {
    // The sequence decides from whether a device is attached; the actions of one tick run in the
    // order returned.
    for (scope::DebugAction action : sequence_.step(target_.deviceAttached()))
        perform(action);
}

void DebugRunner::perform(scope::DebugAction action) {
    using A = scope::DebugAction;
    switch (action) {
    case A::SingleEndedNoAmplifier:
        target_.setDifferentialInput(false);
        target_.setAmplifier(false);
        break;
    case A::AllRanges500:
        target_.setAllRanges(kDebugHighRange);
        break;
    case A::AllRanges01:
        target_.setAllRanges(kDebugLowRange);
        break;
    case A::StartRun:
        target_.startContinuousRun();
        break;
    case A::StopRun:
        target_.stopRun();
        break;
    case A::Differential:
        target_.setDifferentialInput(true);
        break;
    case A::AmplifierOn:
        target_.setAmplifier(true);
        break;
    case A::BeepHigh:
        target_.beep(kDebugBeepHighHz, kDebugBeepMs);
        break;
    case A::BeepLow:
        target_.beep(kDebugBeepLowHz, kDebugBeepMs);
        break;
    case A::OpenProbeSetup:
        target_.openProbeSetup(ProbeTestRun{});
        break;
    case A::ProbeLevelHigh:
        target_.setProbeTriggerLevel(kDebugProbeLevelHigh);
        break;
    case A::StopProbeRun:
        target_.stopProbeRun();
        break;
    case A::CloseProbeSetup:
        target_.closeProbeSetup();
        break;
    }
}

} // namespace harvik::gui
