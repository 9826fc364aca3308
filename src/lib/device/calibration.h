#pragma once
// The device's calibration and identity block, and the conversions between volts and device
// codes that the working calibration serves.

#include "recordings/channels.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace harvik::device {

inline constexpr std::size_t kCalibrationBlockBytes = 2578;
inline constexpr int kRangeCount = 8;
inline constexpr std::uint8_t kDefaultHardwareRevision = 20;

// Offsets and gains per [range * 8 + channel].
using ChannelTable = std::array<double, kRangeCount * kAnalogueChannels>;
using ProbeTable = std::array<double, kRangeCount>;

enum class ConverterPath { First, Second };

struct Calibration {
    std::string productName;
    std::string identityKey;
    std::string calibrationDate;
    std::uint32_t serialNumber = 0;
    ChannelTable offset1{};   // table A: converter path 1
    ChannelTable offset2{};   // table B: converter path 2
    ChannelTable gain1{};     // table C
    ChannelTable gain2{};     // table D
    ProbeTable probeOffset{}; // table E: input L
    ProbeTable probeGain{};   // table F
    bool obdScanner = false;
    std::uint8_t hardwareRevision = kDefaultHardwareRevision; // in tenths: 20 = 2.0
    std::array<double, 10> generator{};                       // G0-G9

    double offset(ConverterPath path, int range, int channel) const;
    double gain(ConverterPath path, int range, int channel) const;
};

// The built-in tables with today's date (dd.mm.yyyy) and a fresh identity key.
Calibration defaultCalibration();

struct CalibrationRead {
    Calibration calibration;
    bool defaultsUsed = false; // the block was short, erased or unreadable
    int repairedEntries = 0;   // table entries that were not finite (or zero gains) and took
                               // their defaults
};

// Reads a block as the device returns it. Anything but exactly 2578 bytes, or a block whose
// first gain is not a number (an erased block reads as all-ones), gives the defaults. A
// revision of 0 or 255 becomes 2.0.
CalibrationRead parseCalibrationBlock(std::span<const std::uint8_t> block);

// The block layout for a calibration (for tests and the simulated device).
std::vector<std::uint8_t> encodeCalibrationBlock(const Calibration& calibration);

// Range code 0-7 whose nominal full scale (of the calibration's revision) is the smallest one
// that still holds `volts`; 0 when none does. Index 8 (input L) uses the full scales of channels
// 1-4.
int ChooseRange(const Calibration& calibration, int channel, double volts);

// round((volts - A) / C) on path 1 (B and D on path 2); without `absolute` the offset is left
// out (a difference). Clamped to 0..65535.
std::uint16_t VoltsToCode(const Calibration& calibration, int range, int channel, double volts,
                          ConverterPath path, bool absolute);

// round((volts - E) / F), clamped to 0..65535.
std::uint16_t VoltsToProbeCode(const Calibration& calibration, int range, double volts);

} // namespace harvik::device
