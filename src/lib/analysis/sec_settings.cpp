/*
 * Parses a firing-order text into cylinder numbers, writes it and a default polarity into the
 * window's settings, and loads and saves the options of INI section Sec. Loading and saving walk
 * the same key tables, so an entry added to kTimes or kFlags is read and written alike. Times are
 * clamped into their ranges only when read. setFiringOrder looks TriggerCylinder up in the new
 * order, so TriggerCylinder should already hold its value when it is called.
 */
#include "analysis/sec_settings.h"

#include <algorithm>

namespace harvik::analysis {

// Splits on '-' from left to right: "1-3-4-2" gives the parts 1, 3, 4 and 2. Because the loop also
// runs when at equals the size, a trailing dash or an empty text yields an empty part and fails.
Result<std::vector<std::uint8_t>> parseFiringOrder(std::string_view text) {
    const Error bad = Error::badInput("bad firing order");
    std::vector<std::uint8_t> order;
    std::size_t at = 0;
    while (at <= text.size()) {
        // With no dash left, find returns npos and the clamp to the size makes the last part run
        // to the end; at then becomes size + 1 and the loop ends.
        const std::size_t dash = std::min(text.find('-', at), text.size());
        const std::string_view part = text.substr(at, dash - at);
        if (part.empty() || part.size() > 2)
            return bad;
        int number = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
                return bad;
            number = number * 10 + (c - '0');
        }
        if (number < 1 || number > kMaxCylinders)
            return bad;
        order.push_back(static_cast<std::uint8_t>(number));
        at = dash + 1;
    }
    // This limit also keeps the copy into Order's fixed array of kMaxCylinders in bounds.
    if (order.size() > static_cast<std::size_t>(kMaxCylinders))
        return bad;
    // Comparing the sorted copy with 1..n rejects duplicates and gaps: "1-3-3-2" sorts to 1, 2, 3,
    // 3 and fails at index 3, where 4 is expected.
    std::vector<std::uint8_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i] != i + 1)
            return bad;
    }
    return order;
}

void setFiringOrder(SecControlPrm& prm, const std::vector<std::uint8_t>& order) {
    prm.CylinderCount = static_cast<std::uint8_t>(order.size());
    // Positions past the order are zeroed. If TriggerCylinder is not in the order, TriggerIndex
    // falls back to position 0.
    prm.Order.fill(0);
    std::copy(order.begin(), order.end(), prm.Order.begin());
    const auto it = std::find(order.begin(), order.end(), prm.TriggerCylinder);
    prm.TriggerIndex = it == order.end() ? 0 : static_cast<std::uint8_t>(it - order.begin());
}

void setDefaultPolarity(SecControlPrm& prm) {
    prm.Polarity.fill(0);
    // With an odd count the middle position joins the plus half: for 5 cylinders, positions 0-1
    // get 0 and positions 2-4 get 1.
    for (int i = prm.CylinderCount / 2; i < prm.CylinderCount; ++i)
        prm.Polarity[i] = 1;
}

namespace {

constexpr std::string_view kSection = "Sec";

// The contiguous-mode times with the options window's ranges, seconds.
struct TimeKey {
    std::string_view key;
    int SecOptions::*field;
    int low;
    int high;
};
constexpr TimeKey kTimes[] = {
    {"TimeAbsence", &SecOptions::TimeAbsence, 2, 20},
    {"TimePresence", &SecOptions::TimePresence, 2, 10},
    {"TimeContShow", &SecOptions::TimeContShow, 1, 10},
};

struct FlagKey {
    std::string_view key;
    bool SecOptions::*field;
};
constexpr FlagKey kFlags[] = {
    {"LockDraw", &SecOptions::LockDraw},         {"RestoreOpt", &SecOptions::RestoreOpt},
    {"AutoPolarity", &SecOptions::AutoPolarity}, {"CalcWithLfc", &SecOptions::CalcWithLfc},
    {"FailRpmDown", &SecOptions::FailRpmDown},   {"FailRpmIdle", &SecOptions::FailRpmIdle},
};

constexpr std::string_view kFailCycleTime = "FailCycleTime";

} // namespace

SecOptions loadSecOptions(const IniFile& ini) {
    SecOptions o;
    for (const TimeKey& t : kTimes)
        o.*t.field = static_cast<int>(
            std::clamp<std::int64_t>(ini.readInt(kSection, t.key, o.*t.field), t.low, t.high));
    for (const FlagKey& f : kFlags)
        o.*f.field = ini.readBool(kSection, f.key, o.*f.field);
    o.FailCycleTime = ini.readDouble(kSection, kFailCycleTime, o.FailCycleTime);
    return o;
}

// Values are written as held, without clamping.
void saveSecOptions(const SecOptions& o, IniFile& ini) {
    for (const TimeKey& t : kTimes)
        ini.writeInt(kSection, t.key, o.*t.field);
    for (const FlagKey& f : kFlags)
        ini.writeBool(kSection, f.key, o.*f.field);
    ini.writeDouble(kSection, kFailCycleTime, o.FailCycleTime);
}

} // namespace harvik::analysis
