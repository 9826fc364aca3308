#pragma once
// Transport faults on a timetable, as the simulator's settings give them: "unplug=3.5,replug=6"
// pulls the cable 3.5 s after the device is first opened and plugs it back at 6 s. Times are
// device time, so a fast simulator meets them at the same point of its signal.

#include "util/result.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace harvik::sim {

enum class TransportEvent : std::uint8_t {
    Unplug,    // the device detaches, every operation fails until it is plugged again
    Replug,    // the device is plugged in again and attaches afresh
    Stall,     // the bulk endpoint stalls until a device reset
    Timeout,   // the next bulk read waits out its timeout and fails
    ShortRead, // the next bulk read returns half the bytes asked for
};

struct TimedTransportEvent {
    double at = 0; // seconds after the first open
    TransportEvent event = TransportEvent::Unplug;

    bool operator==(const TimedTransportEvent&) const = default;
};

// In time order.
using TransportFaultPlan = std::vector<TimedTransportEvent>;

// True for the keys of transport faults: unplug, replug, stall, timeout, shortread.
bool isTransportFaultKey(std::string_view key);

// Builds the plan from "key=seconds" settings. Fails with the user's message for a bad time, or
// when unplugs and replugs do not alternate beginning with an unplug.
[[nodiscard]] Result<TransportFaultPlan>
parseTransportFaults(const std::vector<std::string_view>& settings);

} // namespace harvik::sim
