/*
 * Turns a sample rate into a divisor of the 25 MHz timebase and into reload values for 16-bit
 * up-counters, and splits a count into the per-stage bytes of cascaded counters. TimerReload
 * simply chains TimebaseDivisor into TimerReloadForDivisor; the functions keep no state.
 */
#include "device/counters.h"

#include <cmath>

namespace harvik::device {

std::uint32_t TimebaseDivisor(double hz) {
    const double quotient = kTimebaseHz / hz;
    // A NaN or negative quotient gives 0; a zero hz gives an infinite quotient and so the
    // 0xFFFFFFFF cap below.
    if (!(quotient >= 0.0))
        return 0;
    if (!(quotient < 4294967295.0))
        return 0xFFFFFFFFu;
    const double nearest = std::nearbyint(quotient);
    // The tolerance is relative, 1e-12 of the quotient. Example: 25 MHz / 3 Hz = 8333333.33 is far
    // from an integer and truncates to 8333333.
    if (std::abs(quotient - nearest) <= quotient * 1e-12)
        return static_cast<std::uint32_t>(nearest);
    return static_cast<std::uint32_t>(std::trunc(quotient));
}

std::uint16_t TimerReloadForDivisor(std::uint32_t divisor) {
    if (divisor >= 65536)
        return 0;
    // Example: divisor 250 gives 65286. A divisor of 0 also comes out as 0, because 65536 wraps to
    // 0 in 16 bits.
    return static_cast<std::uint16_t>(65536 - divisor);
}

std::uint16_t TimerReload(double hz) {
    return TimerReloadForDivisor(TimebaseDivisor(hz));
}

std::uint16_t SlowTimerReloadForDivisor(std::uint32_t divisor) {
    // Example: divisor 1000 gives slow 1500 and reload 64036, returned as 64041; an odd divisor
    // such as 3 truncates to 4.
    const std::uint64_t slow = std::uint64_t{divisor} * 3 / 2;
    const std::uint32_t reload = slow >= 65536 ? 0 : static_cast<std::uint32_t>(65536 - slow);
    return static_cast<std::uint16_t>(reload + 5);
}

std::array<std::uint8_t, 2> Count16(std::uint32_t v) {
    const std::uint32_t low = v % 256;
    // Example: 300 gives {2, 44}; 512 gives {2, 0}, with no extra count since the low byte is
    // zero.
    const std::uint32_t high = v / 256 + (low != 0 ? 1 : 0);
    return {static_cast<std::uint8_t>(high), static_cast<std::uint8_t>(low)};
}

std::array<std::uint8_t, 3> Count24(std::uint32_t v, int midBits) {
    const std::uint32_t midSpan = 1u << midBits;
    const std::uint32_t low = v % 256;
    std::uint32_t mid = (v / 256) % midSpan;
    std::uint32_t high = v >> (8 + midBits);
    // Example with midBits 7 (span 128): 300 gives {1, 2, 44}. 32768 has zero mid and low stages,
    // so mid becomes the full span 128 and high stays 1: {1, 128, 0}.
    if (low != 0) {
        mid = (mid + 1) % midSpan;
        if (mid == 0)
            ++high;
    }
    if (mid != 0)
        ++high;
    else
        mid = midSpan;
    return {static_cast<std::uint8_t>(high), static_cast<std::uint8_t>(mid),
            static_cast<std::uint8_t>(low)};
}

} // namespace harvik::device
