#pragma once
// How the device's inputs are numbered everywhere: the analogue channels 0-7, then input L.

#include <cstdint>

namespace harvik {

inline constexpr int kAnalogueChannels = 8;
// Input L's index among the channels, right after the analogue ones.
inline constexpr std::uint8_t kInputLChannel = kAnalogueChannels;

} // namespace harvik
