/*
 * Rebuilds a command from one vendor control transfer: setup bytes 1 to 5 followed by the data
 * stage. First bytes 4, 5, 7 and 8 are framed, and their length-prefixed sub-frame is split into
 * code and arguments. Any other first byte is taken as a raw code with the rest as arguments. Each
 * length mismatch fails as a device error, which stalls the transfer.
 */
#include "sim/command_frame.h"
#include "sim/messages.h"

namespace harvik::sim {
namespace {

constexpr std::uint8_t kVendorOut = 0x40;
constexpr std::size_t kSetupCommandBytes = 5;

Error malformed(const char* why) {
    return Error::device(badCommandText(why));
}

// Where the sub-frame starts for each class.
std::size_t subFrameStart(std::uint8_t frameClass) {
    // Query frames carry a two-byte big-endian answer length after the class byte, so their
    // sub-frame starts at offset 3; other framed classes start right after the class byte.
    return frameClass == static_cast<std::uint8_t>(FrameClass::Query) ? 3 : 1;
}

bool framedClass(std::uint8_t c) {
    return c == static_cast<std::uint8_t>(FrameClass::Command) ||
           c == static_cast<std::uint8_t>(FrameClass::MemoryWrite) ||
           c == static_cast<std::uint8_t>(FrameClass::Query) ||
           c == static_cast<std::uint8_t>(FrameClass::Stream);
}

} // namespace

std::uint16_t be16(std::span<const std::uint8_t> bytes, std::size_t at) {
    // E.g. {0x01, 0x2C} reads as 300 here; le16 reads the same pair as 0x2C01.
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

std::uint16_t le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

Result<SubFrame> nestedSubFrame(std::span<const std::uint8_t> bytes) {
    // L counts itself and the code byte, so it must be at least 2 and within the buffer; {4, 9, a,
    // b, x} yields code 9 with arguments {a, b}, and x is ignored.
    if (bytes.size() < 2 || bytes[0] < 2 || bytes[0] > bytes.size())
        return malformed("длина вложенного кадра");
    return SubFrame{bytes[1], {bytes.begin() + 2, bytes.begin() + bytes[0]}};
}

Result<ReceivedCommand> receiveCommand(const device::SetupPacket& setup,
                                       std::span<const std::uint8_t> data) {
    if (setup[0] != kVendorOut)
        return malformed("тип запроса");
    // wLength, setup bytes 6 and 7, is little-endian in a USB setup packet.
    if (static_cast<std::size_t>(setup[6] | (setup[7] << 8)) != data.size())
        return malformed("длина данных");
    ReceivedCommand cmd;
    // bRequest, wValue and wIndex carry the first five command bytes.
    cmd.bytes.assign(setup.begin() + 1, setup.begin() + 1 + kSetupCommandBytes);
    cmd.bytes.insert(cmd.bytes.end(), data.begin(), data.end());
    cmd.frameClass = cmd.bytes[0];
    if (!framedClass(cmd.frameClass)) {
        cmd.code = cmd.frameClass;
        cmd.args.assign(cmd.bytes.begin() + 1, cmd.bytes.end());
        return cmd;
    }
    const std::size_t start = subFrameStart(cmd.frameClass);
    if (cmd.frameClass == static_cast<std::uint8_t>(FrameClass::Query))
        cmd.answerLength = be16(cmd.bytes, 1);
    const std::size_t end = start + cmd.bytes[start];
    // Short commands travel in the setup packet alone, padded to five bytes; longer ones must
    // end exactly where their sub-frame does.
    const bool fits = data.empty() ? end <= kSetupCommandBytes : end == cmd.bytes.size();
    if (cmd.bytes[start] < 2 || !fits)
        return malformed("длина кадра");
    cmd.code = cmd.bytes[start + 1];
    cmd.args.assign(cmd.bytes.begin() + start + 2, cmd.bytes.begin() + end);
    return cmd;
}

} // namespace harvik::sim
