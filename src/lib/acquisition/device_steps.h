#pragma once
// The small device-side steps around a start command: the device state cache after the command
// was sent, the bytes sent, and the sample-memory address where a captured record starts.

#include "device/start_commands.h"
#include "device/state_cache.h"

#include <array>
#include <cstdint>
#include <span>

namespace harvik::acquisition {

// The range word and logic word a sent start command leaves in the device.
struct DeviceWords {
    std::uint32_t rangeWord = 0;
    std::uint16_t logicWord = 0;
};

DeviceWords wordsOf(const device::OscStartCommand& command);
DeviceWords wordsOf(const device::ProbeStartCommand& command);
DeviceWords wordsOf(const device::StreamStartCommand& command);

DeviceWords cachedWords(const device::DeviceStateCache& cache);
void store(device::DeviceStateCache& cache, const DeviceWords& words);

// The bytes of a start command that go to the device: the length its own header gives.
std::span<const std::uint8_t> sentBytes(const device::OscStartCommand& command);
std::span<const std::uint8_t> sentBytes(const device::ProbeStartCommand& command);
std::span<const std::uint8_t> sentBytes(const device::StreamStartCommand& command);

// Where an oscilloscope record starts in sample memory, from the 3-byte trigger answer: the
// little-endian trigger address w with its high byte taken from the check byte when they
// disagree and the low byte is below 252, less StartOffset (16-bit), masked with AddressMask.
std::uint32_t scopeRecordStart(const std::array<std::uint8_t, 3>& answer,
                               const OscAcqSettings& settings);

// Where a probe record starts: the 2-byte little-endian answer less StartOffset, 24-bit.
std::uint32_t probeRecordStart(const std::array<std::uint8_t, 2>& answer,
                               const device::ProbeAcqSettings& settings);

// round((samples / rate + totalBytes / 1e6) x 1000): how long a capture should take.
std::uint32_t expectedCaptureMs(std::uint64_t samples, double rate, std::uint32_t totalBytes);

} // namespace harvik::acquisition
