#include "analysis/sec_settings.h"

#include <algorithm>

namespace harvik::analysis {

Result<std::vector<std::uint8_t>> parseFiringOrder(std::string_view text) {
    const Error bad{"bad firing order"};
    std::vector<std::uint8_t> order;
    std::size_t at = 0;
    while (at <= text.size()) {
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
    if (order.size() > static_cast<std::size_t>(kMaxCylinders))
        return bad;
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
    prm.Order.fill(0);
    std::copy(order.begin(), order.end(), prm.Order.begin());
    const auto it = std::find(order.begin(), order.end(), prm.TriggerCylinder);
    prm.TriggerIndex = it == order.end() ? 0 : static_cast<std::uint8_t>(it - order.begin());
}

void setDefaultPolarity(SecControlPrm& prm) {
    prm.Polarity.fill(0);
    for (int i = prm.CylinderCount / 2; i < prm.CylinderCount; ++i)
        prm.Polarity[i] = 1;
}

namespace {
constexpr std::string_view kSection = "Sec";

int readClamped(const IniFile& ini, std::string_view key, int def, int low, int high) {
    return static_cast<int>(std::clamp<std::int64_t>(ini.readInt(kSection, key, def), low, high));
}
} // namespace

SecOptions loadSecOptions(const IniFile& ini) {
    const SecOptions d;
    SecOptions o;
    o.TimeAbsence = readClamped(ini, "TimeAbsence", d.TimeAbsence, 2, 20);
    o.TimePresence = readClamped(ini, "TimePresence", d.TimePresence, 2, 10);
    o.TimeContShow = readClamped(ini, "TimeContShow", d.TimeContShow, 1, 10);
    o.LockDraw = ini.readBool(kSection, "LockDraw", d.LockDraw);
    o.RestoreOpt = ini.readBool(kSection, "RestoreOpt", d.RestoreOpt);
    o.AutoPolarity = ini.readBool(kSection, "AutoPolarity", d.AutoPolarity);
    o.CalcWithLfc = ini.readBool(kSection, "CalcWithLfc", d.CalcWithLfc);
    o.FailCycleTime = ini.readDouble(kSection, "FailCycleTime", d.FailCycleTime);
    o.FailRpmDown = ini.readBool(kSection, "FailRpmDown", d.FailRpmDown);
    o.FailRpmIdle = ini.readBool(kSection, "FailRpmIdle", d.FailRpmIdle);
    return o;
}

void saveSecOptions(const SecOptions& o, IniFile& ini) {
    ini.writeInt(kSection, "TimeAbsence", o.TimeAbsence);
    ini.writeInt(kSection, "TimePresence", o.TimePresence);
    ini.writeInt(kSection, "TimeContShow", o.TimeContShow);
    ini.writeBool(kSection, "LockDraw", o.LockDraw);
    ini.writeBool(kSection, "RestoreOpt", o.RestoreOpt);
    ini.writeBool(kSection, "AutoPolarity", o.AutoPolarity);
    ini.writeBool(kSection, "CalcWithLfc", o.CalcWithLfc);
    ini.writeDouble(kSection, "FailCycleTime", o.FailCycleTime);
    ini.writeBool(kSection, "FailRpmDown", o.FailRpmDown);
    ini.writeBool(kSection, "FailRpmIdle", o.FailRpmIdle);
}

} // namespace harvik::analysis
