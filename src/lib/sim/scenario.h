#pragma once
// Engine scenarios for the simulated device: which engine runs, how fast, with which fault on
// which cylinder, how noisy, and which signal is wired to which input of the device.

#include "recordings/channels.h"
#include "util/result.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace harvik::sim {

enum class SignalKind : std::uint8_t {
    None,              // input left open: 0 V plus noise
    SecondaryIgnition, // high-tension lead of every cylinder, 1 V per kV, sparks negative
    PrimaryIgnition,   // the coil's switched terminal, volts
    CrankSensor,       // sensor on a 60-2 wheel, the 20th tooth after the gap at TDC
    CamSensor,         // Hall sensor, one window per engine cycle
    Injector,          // the injector of one cylinder, volts at its switched terminal
    CylinderPressure,  // pressure sensor in one cylinder, 0.5 V + 0.1 V per bar
    FirstCylinderMark, // sync clamp on the first cylinder's lead: a 5 V pulse per spark
};

// The crank sensor's kind: inductive (a swing per tooth) or Hall (5 V while a tooth passes).
enum class CrankSensorKind : std::uint8_t { Inductive, Hall };

enum class CylinderFault : std::uint8_t { None, Misfire, WeakSpark, LowCompression, SlowCylinder };

inline constexpr int kInputCount = kInputLChannel + 1; // analogue inputs 0-7, then input L
inline constexpr int kMaxCylinders = 12;

using InputMap = std::array<SignalKind, kInputCount>;

// Channel 1 crank sensor, 2 cam sensor, 3 primary ignition, 4 injector, 5 cylinder pressure,
// 6 and 7 open, 8 secondary ignition; input L the first-cylinder mark.
InputMap defaultInputMap();

struct EngineScenario {
    std::string name;
    double rpm = 800;
    std::vector<int> firingOrder{1, 3, 4, 2}; // its length is the cylinder count
    double sparkAdvanceDeg = 10;              // spark before compression top dead centre
    CylinderFault fault = CylinderFault::None;
    int faultCylinder = 0;    // cylinder number carrying the fault, 0 = none
    int pressureCylinder = 1; // cylinder whose pressure the pressure sensor reads
    int injectorCylinder = 1; // cylinder whose injector the injector input sees
    bool cranking = false;    // the starter turns the engine, nothing burns
    CrankSensorKind crankSensor = CrankSensorKind::Inductive;
    std::uint64_t noiseSeed = 1;
    double noiseLevel = 1.0; // scales every signal's own noise; 0 gives clean signals
    InputMap inputs = defaultInputMap();

    int cylinderCount() const { return static_cast<int>(firingOrder.size()); }
    // The fault of one cylinder (None for healthy cylinders).
    CylinderFault faultOf(int cylinder) const;
};

// "1-3-4-2": a permutation of 1..n, n at most 12.
[[nodiscard]] Result<std::vector<int>> parseFiringOrder(std::string_view text);

// A scenario name, optionally followed by settings: "idle4,rpm=1200,order=1-2-4-3,misfire=3".
// Keys: rpm, order, advance, seed, noise, pressure, injector (cylinder), crank (inductive or
// hall), cranking (0 or 1), and the faults misfire, weak, compression, slow (value: the
// cylinder).
[[nodiscard]] Result<EngineScenario> parseScenario(std::string_view spec);

std::vector<std::string> scenarioNames();

} // namespace harvik::sim
