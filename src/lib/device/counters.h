#pragma once
// Values for the device's 25 MHz sample clock and its cascaded counters.

#include <array>
#include <cstdint>

namespace harvik::device {

inline constexpr double kTimebaseHz = 25000000.0;

// trunc(25 MHz / hz). A quotient within rounding error of an integer counts as that integer, so
// a rate the device already runs at (25 MHz / d) gives back d and not d - 1.
std::uint32_t TimebaseDivisor(double hz);

// Reload value of the 16-bit up-counter for an integer divisor of the timebase: 65536 - d, or 0
// when d does not fit 16 bits.
std::uint16_t TimerReloadForDivisor(std::uint32_t divisor);

// Reload for a frequency in Hz.
std::uint16_t TimerReload(double hz);

// Reload of the second timer, which runs 1.5 times slower than the first: from trunc(1.5 d),
// plus the device's constant 5 (16-bit).
std::uint16_t SlowTimerReloadForDivisor(std::uint32_t divisor);

// Two-stage count: byte 0 = v div 256 (+1 when v mod 256 is non-zero), byte 1 = v mod 256.
std::array<std::uint8_t, 2> Count16(std::uint32_t v);

// Three-stage count with a middle stage of `midBits` bits (6 or 7), as high, mid, low.
std::array<std::uint8_t, 3> Count24(std::uint32_t v, int midBits);

} // namespace harvik::device
