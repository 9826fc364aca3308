#pragma once
// The three acquisition start commands. Each builder takes the settings the oscilloscope chose,
// corrects them to what the device will really do, writes the corrections back and returns the
// command bytes. Pure functions of the settings, the calibration and the device state cache.

#include "device/calibration.h"
#include "recordings/osc_acq_settings.h"
#include "recordings/stream_acq_settings.h"

#include <array>
#include <cstdint>

namespace harvik::device {

enum class TriggerKind : std::uint8_t {
    None = 0,
    Level = 1,      // absolute level on the trigger channel
    Difference = 2, // difference between neighbouring samples
    Logic = 3,      // input L
};

inline constexpr std::size_t kOscStartCommandBytes = 33;
inline constexpr std::size_t kProbeStartCommandBytes = 19;
inline constexpr std::size_t kStreamStartCommandBytes = 24;

using OscStartCommand = std::array<std::uint8_t, kOscStartCommandBytes>;
using ProbeStartCommand = std::array<std::uint8_t, kProbeStartCommandBytes>;
using StreamStartCommand = std::array<std::uint8_t, kStreamStartCommandBytes>;

// The settings of a logic-input probe capture.
struct ProbeAcqSettings {
    std::uint8_t Range = 0;
    bool PulseDetector = false;
    double Rate = 0;              // corrected
    std::uint32_t Count = 0;      // samples, corrected
    std::uint32_t PreTrigger = 0; // corrected
    std::uint8_t Edge = 0;        // 1 rising
    std::uint8_t Trigger = 0;     // 0 free-running
    std::uint16_t Level = 0;
    std::uint32_t TotalBytes = 0;
    std::uint32_t StartOffset = 0;
    double Offset = 0;
    double Gain = 0;
};

// Code 11: a capture into sample memory; the 3-byte answer is the trigger address.
OscStartCommand buildOscStartCommand(OscAcqSettings& settings, const Calibration& calibration,
                                     std::uint16_t cachedLogicWord, bool pulseDetector);

// Code 10: a capture of input L alone; the 2-byte answer is the trigger address.
ProbeStartCommand buildProbeStartCommand(ProbeAcqSettings& settings, const Calibration& calibration,
                                         std::uint32_t cachedRangeWord);

// Code 12: continuous streaming.
StreamStartCommand buildStreamStartCommand(StreamAcqSettings& settings,
                                           const Calibration& calibration, bool pulseDetector);

} // namespace harvik::device
