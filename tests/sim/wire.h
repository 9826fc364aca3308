#pragma once
// Test-side framing of commands to the simulated device, written from the protocol's byte tables:
// the setup packet carries command bytes 0–4 and the data-stage length, the rest is the data.

#include "sim/simulated_device.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace harvik::sim::wire {

using Bytes = std::vector<std::uint8_t>;

inline bool send(device::Transport& dev, const Bytes& cmd) {
    device::SetupPacket setup{0x40, 0, 0, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 5 && i < cmd.size(); ++i)
        setup[1 + i] = cmd[i];
    const std::size_t dataLength = cmd.size() > 5 ? cmd.size() - 5 : 0;
    setup[6] = static_cast<std::uint8_t>(dataLength);
    setup[7] = static_cast<std::uint8_t>(dataLength >> 8);
    std::size_t sent = 99;
    const bool ok = dev.controlWrite(
        setup, std::span<const std::uint8_t>(cmd.data() + (cmd.size() - dataLength), dataLength),
        25, sent);
    EXPECT_EQ(sent, ok ? dataLength : 0u);
    return ok;
}

// One bulk read of `n` bytes; empty when it failed.
inline Bytes read(device::Transport& dev, std::size_t n, int timeoutMs = 200) {
    Bytes out(n);
    std::size_t received = 0;
    if (!dev.bulkRead(out, timeoutMs, received))
        return {};
    out.resize(received);
    return out;
}

inline std::uint8_t hi(unsigned v) {
    return static_cast<std::uint8_t>(v >> 8);
}
inline std::uint8_t lo(unsigned v) {
    return static_cast<std::uint8_t>(v);
}

// 7, length, 7, 3, page, offset, length (length 0 = 65536), then read the answer.
inline Bytes readMemory(device::Transport& dev, unsigned page, unsigned offset, unsigned length) {
    const unsigned field = length & 0xFFFF;
    if (!send(dev, {7, hi(field), lo(field), 7, 3, lo(page), hi(offset), lo(offset), hi(field),
                    lo(field)}))
        return {};
    return read(dev, length);
}

// The calibration read of code 28 for 2578 bytes.
inline Bytes readCalibration(device::Transport& dev) {
    if (!send(dev, {7, 0x0A, 0x12, 4, 28, 0x0A, 0x12}))
        return {};
    return read(dev, 2578, 25);
}

inline double f64At(const Bytes& b, std::size_t at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b[at + i];
    return std::bit_cast<double>(v);
}

inline unsigned be16At(const Bytes& b, std::size_t at) {
    return (b[at] << 8) | b[at + 1];
}

} // namespace harvik::sim::wire
