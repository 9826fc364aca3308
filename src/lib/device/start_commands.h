#pragma once
// The three acquisition start commands. Each builder takes the settings the oscilloscope chose,
// corrects them to what the device will really do, writes the corrections back and returns the
// command bytes. Pure functions of the settings, the calibration and the device state cache.

#include "device/calibration.h"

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

// Per-position channel numbers and calibration of a recording's time step or stream frame.
struct ChannelLayout {
    std::array<std::uint8_t, 8> Order{};
    std::array<double, 8> Offset1{};
    std::array<double, 8> Offset2{};
    std::array<double, 8> Gain1{};
    std::array<double, 8> Gain2{};
};

// The fields of an oscilloscope sweep header that its start command reads and writes.
struct OscStartSettings {
    // set by the caller
    std::array<std::uint8_t, 8> Enabled{}; // 1 = channel recorded; none means channel 1
    std::array<std::uint8_t, 9> Range{};   // channels 1-8 and input L
    double Rate = 0;                       // corrected
    std::uint32_t Length = 0;              // corrected
    std::int32_t PreTrigger = 0;           // corrected
    std::uint8_t Edge = 0;                 // 1 rising
    std::uint8_t TriggerKind = 0;
    std::uint16_t TriggerLevel = 0;  // level code (kinds 1, 2) or logic pattern (kind 3)
    std::uint8_t TriggerChannel = 0; // corrected for kinds 1 and 2
    // set by the builder
    std::uint8_t ActiveCount = 0;
    std::uint8_t GroupSize = 0;
    bool DoubleRate = false;
    std::uint32_t TotalBytes = 0;
    std::uint32_t StartOffset = 0;
    std::uint16_t AddressMask = 0;
    ChannelLayout Layout;
};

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

// The fields of a stream header that its start command reads and writes.
struct StreamStartSettings {
    // set by the caller
    std::array<std::uint8_t, 8> Enabled{};
    std::array<std::uint8_t, 9> Range{};
    double Rate = 0;              // corrected
    std::uint16_t Interval = 0;   // corrected
    std::uint32_t PreTrigger = 0; // corrected
    std::uint8_t Edge = 0;
    std::uint8_t TriggerKind = 0;
    std::uint16_t Level1 = 0; // for kind 3 with input L analogue: the old high byte of LogicWord
    std::uint16_t Level2 = 0;
    std::uint8_t TriggerChannel = 0; // corrected for kinds 1 and 2
    std::uint16_t LogicWord = 0;     // corrected
    // set by the builder
    std::uint8_t ActiveCount = 0;
    std::uint32_t FrameBytes = 0;
    std::uint32_t FrameBytesPlus2 = 0;
    std::uint32_t PairBytes = 0;
    std::uint32_t BlockBytes = 0;
    ChannelLayout Layout;
};

// Bits of the logic word as the oscilloscope fills it.
inline constexpr std::uint16_t kLogicThresholdPositive = 0x0001;
inline constexpr std::uint16_t kLogicInputAnalogue = 0x0002;

// Code 11: a capture into sample memory; the 3-byte answer is the trigger address.
OscStartCommand buildOscStartCommand(OscStartSettings& settings, const Calibration& calibration,
                                     std::uint16_t cachedLogicWord, bool pulseDetector);

// Code 10: a capture of input L alone; the 2-byte answer is the trigger address.
ProbeStartCommand buildProbeStartCommand(ProbeAcqSettings& settings, const Calibration& calibration,
                                         std::uint32_t cachedRangeWord);

// Code 12: continuous streaming.
StreamStartCommand buildStreamStartCommand(StreamStartSettings& settings,
                                           const Calibration& calibration, bool pulseDetector);

} // namespace harvik::device
