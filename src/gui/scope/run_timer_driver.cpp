/*
 * Drives the run control's deadlines from a single-shot precise timer. Each timeout serves the
 * control, lets the window refresh, then re-arms for the next deadline.
 */
#include "gui/scope/run_timer_driver.h"

#include <algorithm>

namespace harvik::gui {

RunTimerDriver::RunTimerDriver(scope::RunControl& control, scope::RunClock& clock,
                               std::function<void()> afterFire, QObject* parent)
    : QObject(parent), control_(control), clock_(clock), afterFire_(std::move(afterFire)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        control_.onTimer();
        if (afterFire_)
            afterFire_();
        rearm();
    });
}

void RunTimerDriver::rearm() {
    const auto deadline = control_.nextDeadline();
    if (!deadline) {
        timer_.stop();
        return;
    }
    const auto wait = std::max<std::int64_t>(*deadline - clock_.nowMs(), 0);
    // A deadline already passed gives a wait of 0 and fires on the next event loop pass. Waits are
    // capped at 2^30 ms to fit the int that QTimer takes.
    timer_.start(static_cast<int>(std::min<std::int64_t>(wait, 1 << 30)));
}

} // namespace harvik::gui
