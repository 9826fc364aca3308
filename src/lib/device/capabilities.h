#pragma once
// What a hardware revision of the device offers. The layers above ask these capabilities instead
// of comparing revision numbers; the revision itself decides only here.

#include "device/calibration.h"

#include <array>
#include <cstdint>

namespace harvik::device {

// How the automatic set-up of input L searches its ranges.
struct InputLSearch {
    // Peak in volts each range code really measures up to.
    std::array<double, kRangeCount> fit;
    double upperFactor; // a peak above upperFactor x fit[code] fits the code
    double lowerFactor; // ... as does one above lowerFactor x fit[code + 1]
    int firstCode;      // where a pass starts
    // The input has a polarity switch: a second pass measures the other polarity.
    bool polarityPasses;
};

struct DeviceCapabilities {
    // Nominal full scale in volts per range code, for channels 1-8 and input L.
    std::array<double, kRangeCount> fullScale;
    // Full scale of the top range code on channels 5-8 (channels 1-4 and input L use fullScale).
    double topFullScaleChannels5to8;
    // Channel 8 can measure K8 - K7 and has a x5 amplifier, both set by bits of input L's range
    // code; channel 7, when off, then takes channel 8's range code.
    bool channel8InputModes;
    // An auxiliary (generator) controller that is stopped at start-up and exit.
    bool auxiliaryController;
    // Extra timeout of the first stream read when input L's threshold is above 0 V with the pulse
    // detector on.
    int slowStreamStartMs;
    InputLSearch inputLSearch;
};

// The capabilities of a revision in tenths (20 = 2.0): one set below 3.0, one for 3.0 and one for
// the revisions after it.
const DeviceCapabilities& capabilitiesFor(std::uint8_t hardwareRevision);

} // namespace harvik::device
