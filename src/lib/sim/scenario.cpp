/*
 * Builds an EngineScenario from a comma-separated settings string. The first part names a preset
 * row giving rpm, firing order, fault and cranking flag, and each later key=value part overrides
 * one field. Only after all settings are applied are the fault, pressure and injector cylinders
 * checked against the firing order's length. A firing order is accepted only as a permutation of
 * 1…n with n at most kMaxCylinders. Every failure is returned as a bad-input result carrying user
 * text.
 */
#include "sim/scenario.h"

#include "sim/messages.h"
#include "sim/setting_text.h"

#include <algorithm>

namespace harvik::sim {
namespace {

struct NamedScenario {
    std::string_view name;
    double rpm;
    std::string_view order;
    CylinderFault fault;
    // A value of 0 goes with CylinderFault::None. parseScenario also forces it back to 0 whenever
    // the fault is None.
    int faultCylinder;
    bool cranking = false;
};

// parseScenario calls value() on these firing orders without a check, so each must remain a valid
// permutation.
constexpr std::array kNamedScenarios{
    NamedScenario{"idle4", 800, "1-3-4-2", CylinderFault::None, 0},
    NamedScenario{"idle6", 750, "1-5-3-6-2-4", CylinderFault::None, 0},
    NamedScenario{"idle8", 700, "1-5-4-8-6-3-7-2", CylinderFault::None, 0},
    NamedScenario{"cruise4", 2500, "1-3-4-2", CylinderFault::None, 0},
    NamedScenario{"misfire4", 800, "1-3-4-2", CylinderFault::Misfire, 3},
    NamedScenario{"weakspark4", 800, "1-3-4-2", CylinderFault::WeakSpark, 2},
    NamedScenario{"compression4", 800, "1-3-4-2", CylinderFault::LowCompression, 4},
    NamedScenario{"slow4", 800, "1-3-4-2", CylinderFault::SlowCylinder, 3},
    NamedScenario{"crank4", 220, "1-3-4-2", CylinderFault::None, 0, true},
};

struct FaultKey {
    std::string_view key;
    CylinderFault fault;
};

constexpr std::array kFaultKeys{
    FaultKey{"misfire", CylinderFault::Misfire},
    FaultKey{"weak", CylinderFault::WeakSpark},
    FaultKey{"compression", CylinderFault::LowCompression},
    FaultKey{"slow", CylinderFault::SlowCylinder},
};

// These are the inclusive bounds for rpm; 100 and 9000 themselves are accepted.
constexpr double kMinRpm = 100;
constexpr double kMaxRpm = 9000;

bool validCylinder(const EngineScenario& s, int cylinder) {
    return cylinder >= 1 && cylinder <= s.cylinderCount();
}

// Applies one "key=value" setting.
Status applySetting(EngineScenario& s, std::string_view setting) {
    const std::size_t eq = setting.find('=');
    if (eq == std::string_view::npos)
        return badSetting(setting);
    const std::string_view key = setting.substr(0, eq);
    const std::string_view value = setting.substr(eq + 1);
    // A new order can change the cylinder count, and the later cylinder checks in parseScenario
    // use that new count.
    if (key == "order") {
        auto order = parseFiringOrder(value);
        if (!order)
            return order.failure();
        s.firingOrder = std::move(order.value());
        return {};
    }
    // The numeric keys share one parse, and each has its own inclusive range: rpm 100 to 9000,
    // advance −30 to 60, noise 0 to 100.
    if (key == "rpm" || key == "advance" || key == "noise") {
        double number = 0;
        if (!parseNumber(value, number))
            return badSetting(setting);
        if (key == "rpm" && (number < kMinRpm || number > kMaxRpm))
            return badSetting(setting);
        if (key == "advance" && (number < -30 || number > 60))
            return badSetting(setting);
        if (key == "noise" && (number < 0 || number > 100))
            return badSetting(setting);
        (key == "rpm" ? s.rpm : key == "advance" ? s.sparkAdvanceDeg : s.noiseLevel) = number;
        return {};
    }
    // Any other crank or cranking value is not rejected here. It falls through to the
    // cylinder-number parse below and fails there.
    if (key == "crank" && (value == "inductive" || value == "hall")) {
        s.crankSensor = value == "hall" ? CrankSensorKind::Hall : CrankSensorKind::Inductive;
        return {};
    }
    if (key == "cranking" && (value == "0" || value == "1")) {
        s.cranking = value == "1";
        return {};
    }
    if (key == "seed")
        return parseNumber(value, s.noiseSeed) ? Status{} : badSetting(setting);
    // Every remaining key takes an integer. A non-integer value fails before the key is looked up,
    // so any unknown key with a text value is still reported as a bad setting.
    int cylinder = 0;
    if (!parseNumber(value, cylinder))
        return badSetting(setting);
    if (key == "pressure" || key == "injector") {
        (key == "pressure" ? s.pressureCylinder : s.injectorCylinder) = cylinder;
        return {};
    }
    const auto fault = std::find_if(kFaultKeys.begin(), kFaultKeys.end(),
                                    [&](const FaultKey& f) { return f.key == key; });
    if (fault == kFaultKeys.end())
        return badSetting(setting);
    // Only one fault is kept, so the last fault key wins along with its cylinder:
    // "misfire=3,slow=2" leaves a slow cylinder 2.
    s.fault = fault->fault;
    s.faultCylinder = cylinder;
    return {};
}

} // namespace

// The map has nine entries, for inputs 0 to 7 and then input L at index 8. Inputs 5 and 6 carry no
// signal.
InputMap defaultInputMap() {
    return {SignalKind::CrankSensor, SignalKind::CamSensor,         SignalKind::PrimaryIgnition,
            SignalKind::Injector,    SignalKind::CylinderPressure,  SignalKind::None,
            SignalKind::None,        SignalKind::SecondaryIgnition, SignalKind::FirstCylinderMark};
}

// At most one cylinder carries a fault, and every other cylinder counts as healthy.
CylinderFault EngineScenario::faultOf(int cylinder) const {
    return cylinder == faultCylinder ? fault : CylinderFault::None;
}

Result<std::vector<int>> parseFiringOrder(std::string_view text) {
    std::vector<int> order;
    for (std::string_view part : split(text, '-')) {
        int cylinder = 0;
        if (!parseNumber(part, cylinder))
            return Error::badInput(quotedText(kBadFiringOrderText, text));
        order.push_back(cylinder);
    }
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // "1-3-4-2" sorts to 1,2,3,4 and passes. "1-3-3-2" sorts to 1,2,3,3 and fails at index 3. An
    // order longer than kMaxCylinders fails before any comparison.
    bool permutation = !order.empty() && order.size() <= kMaxCylinders;
    for (std::size_t i = 0; permutation && i < sorted.size(); ++i)
        permutation = sorted[i] == static_cast<int>(i) + 1;
    if (!permutation)
        return Error::badInput(quotedText(kBadFiringOrderText, text));
    return order;
}

Result<EngineScenario> parseScenario(std::string_view spec) {
    const std::vector<std::string_view> parts = split(spec, ',');
    const auto named = std::find_if(kNamedScenarios.begin(), kNamedScenarios.end(),
                                    [&](const NamedScenario& n) { return n.name == parts[0]; });
    if (named == kNamedScenarios.end())
        return Error::badInput(quotedText(kUnknownScenarioText, parts[0]));
    EngineScenario s;
    s.name = std::string(named->name);
    s.rpm = named->rpm;
    s.firingOrder = parseFiringOrder(named->order).value();
    s.fault = named->fault;
    s.faultCylinder = named->faultCylinder;
    s.cranking = named->cranking;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (Status applied = applySetting(s, parts[i]); !applied)
            return applied.failure();
    }
    // Because the checks come after all settings, their order does not matter. For example,
    // "idle4,misfire=6,order=1-5-3-6-2-4" passes, since the order makes six cylinders.
    const bool faultValid = s.fault == CylinderFault::None || validCylinder(s, s.faultCylinder);
    if (!faultValid || !validCylinder(s, s.pressureCylinder) ||
        !validCylinder(s, s.injectorCylinder))
        return Error::badInput(quotedText(kCylinderBeyondCountText, spec));
    if (s.fault == CylinderFault::None)
        s.faultCylinder = 0;
    return s;
}

// The names are listed in table order, with the same spelling parseScenario matches.
std::vector<std::string> scenarioNames() {
    std::vector<std::string> names;
    for (const NamedScenario& n : kNamedScenarios)
        names.emplace_back(n.name);
    return names;
}

} // namespace harvik::sim
