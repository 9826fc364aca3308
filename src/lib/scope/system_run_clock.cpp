/*
 * Supplies the run control's time: a steady millisecond count and the local calendar time.
 */
#include "scope/system_run_clock.h"

#include <chrono>

namespace harvik::scope {

std::int64_t SystemRunClock::nowMs() const {
    using namespace std::chrono;
    // The steady clock ignores wall-clock changes, and its epoch is unspecified, so only
    // differences are meaningful.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::tm SystemRunClock::localTime() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared static one.
    localtime_r(&now, &local);
    return local;
}

} // namespace harvik::scope
