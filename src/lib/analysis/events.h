#pragma once
// The results of a run: ignition events, engine cycles with their display windows and speed,
// and the contiguous mode's cylinder switches.

#include "analysis/sec_settings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace harvik::analysis {

enum class EventKind : std::uint8_t {
    Spark = 0,
    First = 1,        // first spark of a tracked sequence
    Missing = 2,      // no spark where one was due; Position is the predicted place
    Weak = 3,         // a spark scoring below the reference
    TrackingLost = 5, // tracking was lost after this event
};

struct SecEvent {
    EventKind Kind = EventKind::Spark;
    std::int64_t Position = 0;    // sample index of the breakdown
    double BreakdownVoltage = 0;  // extreme raw value at the breakdown
    std::int64_t BurnTime = 0;    // samples from breakdown to the end of burn, 0 when unmatched
    double BurnVoltage = 0;       // mean signal over the burn line
    std::int64_t StorageTime = 0; // samples from coil switch-on to breakdown
    // Where the event sits in the firing order (-1 while unknown) and its cylinder (0 unknown).
    int orderPosition = -1;
    int cylinder = 0;

    bool operator==(const SecEvent&) const = default;
};

inline bool isSpark(EventKind k) {
    return k == EventKind::Spark || k == EventKind::First || k == EventKind::Weak;
}

// A display window: samples [from, to), degrees and seconds from the recording start.
struct DisplayWindow {
    std::int64_t from = 0, to = 0;
    double fromDegrees = 0, toDegrees = 0;
    double fromSeconds = 0, toSeconds = 0;
    bool operator==(const DisplayWindow&) const = default;
};

struct CycleSlot {
    std::size_t event = 0; // index in the event list
    DisplayWindow full, compact;
    bool operator==(const CycleSlot&) const = default;
};

struct SecCycle {
    // One slot per firing-order position (general mode), or one slot in the other modes.
    std::vector<CycleSlot> slots;
    int orderPosition = 0; // single-cylinder and contiguous modes: the cylinder's position
    double rpm = 0;
    bool operator==(const SecCycle&) const = default;
};

struct CylinderSwitch {
    std::int64_t position = 0; // sample at which the contiguous mode moved on
    int cylinder = 0;          // the cylinder the sensor is on from then
    bool operator==(const CylinderSwitch&) const = default;
};

} // namespace harvik::analysis
