#pragma once
// A command as the simulated device receives it: rebuilt from the setup packet and data stage
// of one vendor control transfer, then split into its class, answer length and sub-frame.

#include "device/transport.h"
#include "util/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace harvik::sim {

enum class FrameClass : std::uint8_t { Command = 4, MemoryWrite = 5, Query = 7, Stream = 8 };

struct ReceivedCommand {
    std::uint8_t frameClass = 0;
    std::uint16_t answerLength = 0;  // class 7 only
    std::uint8_t code = 0;           // the sub-frame code; the raw command byte for other classes
    std::vector<std::uint8_t> args;  // the sub-frame's arguments, or the raw command's
    std::vector<std::uint8_t> bytes; // the whole command as received
};

// Fails (the device stalls the transfer) for a request type other than a host-to-device vendor
// request, a length field that differs from the data stage, or a sub-frame whose length byte
// does not fit the bytes received.
[[nodiscard]] Result<ReceivedCommand> receiveCommand(const device::SetupPacket& setup,
                                                     std::span<const std::uint8_t> data);

// A sub-frame nested in the arguments (L, code, arguments); fails when L does not fit.
struct SubFrame {
    std::uint8_t code = 0;
    std::vector<std::uint8_t> args;
};
[[nodiscard]] Result<SubFrame> nestedSubFrame(std::span<const std::uint8_t> bytes);

std::uint16_t be16(std::span<const std::uint8_t> bytes, std::size_t at);
std::uint16_t le16(std::span<const std::uint8_t> bytes, std::size_t at);

} // namespace harvik::sim
