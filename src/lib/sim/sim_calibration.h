#pragma once
// The simulated device's calibration and identity: the tables the device's converters really
// follow (volts to codes) and the 2578-byte block it answers when asked for them.

#include "recordings/channels.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace harvik::sim {

inline constexpr std::size_t kCalibrationBlockBytes = 2578;
inline constexpr int kRanges = 8;

// What the device answers to a calibration read.
enum class CalibrationVariant : std::uint8_t {
    Valid,      // the block with the tables below
    Erased,     // 2578 bytes of 0xFF, as a device that was never calibrated
    Unreadable, // the read is never answered
};

struct SimIdentity {
    std::string productName = "Harvik";
    std::string identityKey = "5A1D3C7E9B2F4A6081C3E5F7092B4D6F";
    std::string calibrationDate = "15/03/2024";
    std::uint32_t serialNumber = 1001;
    bool obdScanner = false;
    std::uint8_t hardwareRevision = 30;
};

struct SimCalibration {
    // Indexed [range × 8 + channel]; path 1 uses offsets1/gains1, path 2 offsets2/gains2.
    std::array<double, kRanges * kAnalogueChannels> offsets1{}, offsets2{}, gains1{}, gains2{};
    std::array<double, kRanges> offsetsL{}, gainsL{};
    std::array<double, 10> generator{};

    // The tables of a typical device.
    static SimCalibration typical();

    // The code a converter path (1 or 2) produces for `volts` on a channel in a range:
    // round((volts − offset) / gain), saturating at 0 and 65535.
    std::uint16_t channelCode(int path, int range, int channel, double volts) const;
    // The same for input L.
    std::uint16_t inputLCode(int range, double volts) const;
};

std::vector<std::uint8_t> encodeCalibrationBlock(const SimCalibration& calibration,
                                                 const SimIdentity& identity);

} // namespace harvik::sim
