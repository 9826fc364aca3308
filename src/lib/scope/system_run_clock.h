#pragma once
// The run control's clock on the machine: a steady millisecond counter and the local time.

#include "scope/run_interfaces.h"

namespace harvik::scope {

class SystemRunClock : public RunClock {
public:
    std::int64_t nowMs() const override;
    std::tm localTime() const override;
};

} // namespace harvik::scope
