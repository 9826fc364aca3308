#pragma once
// Serves the run control's timers with one single-shot Qt timer: after every command or engine
// callback the window calls rearm(), and the timer fires at the earliest deadline.

#include "scope/run_control.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace harvik::gui {

class RunTimerDriver : public QObject {
    Q_OBJECT
public:
    // afterFire runs after the due timers were served (the window shows the new state there).
    RunTimerDriver(scope::RunControl& control, scope::RunClock& clock,
                   std::function<void()> afterFire, QObject* parent = nullptr);

    // Arms the Qt timer for the run control's next deadline (or stops it when there is none).
    void rearm();

private:
    scope::RunControl& control_;
    scope::RunClock& clock_;
    std::function<void()> afterFire_;
    QTimer timer_;
};

} // namespace harvik::gui
