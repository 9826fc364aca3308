/*
 * Turns "key=seconds" settings into a time-ordered fault plan. Each key is matched exactly against
 * a fixed table, and its time must be a finite number from 0 to a day. The plan is then
 * stable-sorted, and its unplug and replug events are checked to alternate, starting with an
 * unplug.
 */
#include "sim/transport_faults.h"

#include "sim/messages.h"
#include "sim/setting_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace harvik::sim {
namespace {

struct EventKey {
    std::string_view key;
    TransportEvent event;
};

constexpr std::array kEventKeys{
    EventKey{"unplug", TransportEvent::Unplug},       EventKey{"replug", TransportEvent::Replug},
    EventKey{"stall", TransportEvent::Stall},         EventKey{"timeout", TransportEvent::Timeout},
    EventKey{"shortread", TransportEvent::ShortRead},
};

// A day of device time: later events would never be met in a session.
constexpr double kLatestSeconds = 86400;

const EventKey* findKey(std::string_view key) {
    const auto it = std::find_if(kEventKeys.begin(), kEventKeys.end(),
                                 [&](const EventKey& k) { return k.key == key; });
    return it == kEventKeys.end() ? nullptr : &*it;
}

} // namespace

bool isTransportFaultKey(std::string_view key) {
    return findKey(key) != nullptr;
}

Result<TransportFaultPlan> parseTransportFaults(const std::vector<std::string_view>& settings) {
    TransportFaultPlan plan;
    for (std::string_view setting : settings) {
        // A setting without '=' leaves key null. The || then stops before substr(eq + 1) is
        // parsed.
        const std::size_t eq = setting.find('=');
        const EventKey* key =
            eq == std::string_view::npos ? nullptr : findKey(setting.substr(0, eq));
        double seconds = 0;
        if (key == nullptr || !parseNumber(setting.substr(eq + 1), seconds) ||
            !std::isfinite(seconds) || seconds < 0 || seconds > kLatestSeconds)
            return badSetting(setting);
        plan.push_back({seconds, key->event});
    }
    // Because the sort is stable, events with equal times keep their settings order. So
    // "unplug=3,replug=3" still passes the plug-order check.
    std::stable_sort(
        plan.begin(), plan.end(),
        [](const TimedTransportEvent& a, const TimedTransportEvent& b) { return a.at < b.at; });
    // Stall, timeout and shortread are skipped. Example: a replug with no unplug before it fails,
    // as do two unplugs in a row. A final unplug with no replug is accepted.
    bool plugged = true;
    for (const TimedTransportEvent& e : plan) {
        if (e.event != TransportEvent::Unplug && e.event != TransportEvent::Replug)
            continue;
        if (plugged != (e.event == TransportEvent::Unplug))
            return Error::badInput(std::string(kPlugOrderText));
        plugged = !plugged;
    }
    return plan;
}

} // namespace harvik::sim
