/*
 * Builds the byte strings sent to the device and splits a finished command into the setup packet
 * and data stage of one control OUT transfer. Each builder writes the frame class byte first, then
 * length bytes and arguments in the order the device reads them. A caller builds a frame with one
 * of the builders, then hands it to setupPacketFor and dataStageOf for sending. Multi-byte counts
 * and addresses go big-endian, while the range word goes low byte first.
 */
#include "device/frames.h"

namespace harvik::device {
namespace {

constexpr std::uint8_t classByte(FrameClass c) {
    return static_cast<std::uint8_t>(c);
}

void append(CommandFrame& frame, std::span<const std::uint8_t> bytes) {
    frame.insert(frame.end(), bytes.begin(), bytes.end());
}

} // namespace

// Command bytes 0-4 fill setup bytes 1-5 and anything shorter leaves the rest zero; a 9-byte
// command puts 4 in byte 6 and 0 in byte 7, while a 3-byte command fills bytes 1-3 and has length
// 0.
SetupPacket setupPacketFor(std::span<const std::uint8_t> command) {
    SetupPacket setup{};
    setup[0] = kVendorOutRequestType;
    for (std::size_t i = 0; i < 5 && i < command.size(); ++i)
        setup[1 + i] = command[i];
    const std::size_t dataLength = command.size() > 5 ? command.size() - 5 : 0;
    setup[6] = static_cast<std::uint8_t>(dataLength & 0xFF);
    setup[7] = static_cast<std::uint8_t>((dataLength >> 8) & 0xFF);
    return setup;
}

std::span<const std::uint8_t> dataStageOf(std::span<const std::uint8_t> command) {
    // Matches the length setupPacketFor wrote, so the first five bytes travel in the setup packet
    // and the rest in the data stage.
    return command.size() > 5 ? command.subspan(5) : std::span<const std::uint8_t>{};
}

// Only the low 16 bits are kept, so 65536 is written as 0x00 0x00.
void appendBigEndian16(CommandFrame& frame, std::uint32_t value) {
    frame.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

CommandFrame rawFrame(std::uint8_t code, std::span<const std::uint8_t> args) {
    CommandFrame frame{code};
    append(frame, args);
    return frame;
}

// The length byte counts itself and the code, so two argument bytes give 4.
CommandFrame sendFrame(std::uint8_t code, std::span<const std::uint8_t> args) {
    CommandFrame frame{classByte(FrameClass::Command), static_cast<std::uint8_t>(args.size() + 2),
                       code};
    append(frame, args);
    return frame;
}

// Querying code 28 with no arguments and an answer of 100 bytes gives 7, 0x00, 0x64, 2, 28.
CommandFrame queryFrame(std::uint8_t code, std::span<const std::uint8_t> args,
                        std::uint32_t answerLength) {
    CommandFrame frame{classByte(FrameClass::Query)};
    appendBigEndian16(frame, answerLength);
    frame.push_back(static_cast<std::uint8_t>(args.size() + 2));
    frame.push_back(code);
    append(frame, args);
    return frame;
}

// The caller's bytes already begin with the code, so the length byte counts only itself and them.
CommandFrame queryBytesFrame(std::span<const std::uint8_t> bytes, std::uint32_t answerLength) {
    CommandFrame frame{classByte(FrameClass::Query)};
    appendBigEndian16(frame, answerLength);
    frame.push_back(static_cast<std::uint8_t>(bytes.size() + 1));
    append(frame, bytes);
    return frame;
}

// The length byte counts itself, the target and the two address bytes; a 3-byte chunk to 0x1234
// gives 5, 7, 2, 0x12, 0x34 and the three data bytes.
CommandFrame memoryWriteFrame(std::uint16_t address, std::span<const std::uint8_t> chunk) {
    CommandFrame frame{classByte(FrameClass::MemoryWrite),
                       static_cast<std::uint8_t>(chunk.size() + 4), kMemoryWriteTarget};
    appendBigEndian16(frame, address);
    append(frame, chunk);
    return frame;
}

// The length appears twice, as the answer length and inside the sub-frame; page 1, offset 0x8000,
// length 65536 gives 7, 0, 0, 7, 3, 1, 0x80, 0x00, 0, 0.
CommandFrame memoryReadFrame(std::uint8_t page, std::uint16_t offset, std::uint32_t length) {
    CommandFrame frame{classByte(FrameClass::Query)};
    appendBigEndian16(frame, length);
    frame.push_back(7);
    frame.push_back(static_cast<std::uint8_t>(SubFrameCode::ReadSampleMemory));
    frame.push_back(page);
    appendBigEndian16(frame, offset);
    appendBigEndian16(frame, length);
    return frame;
}

// The length byte 6 counts itself, the code and the four range-word bytes.
CommandFrame setRangesFrame(std::uint32_t rangeWord) {
    CommandFrame frame{classByte(FrameClass::Command), 6,
                       static_cast<std::uint8_t>(SubFrameCode::SetRanges)};
    appendRangeWord(frame, rangeWord);
    return frame;
}

std::uint32_t packRangeWord(std::span<const std::uint8_t, kRangeEntries> ranges) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i)
        word |= std::uint32_t{ranges[i] & 7u} << (3 * i);
    return word;
}

// Low byte first, unlike the big-endian counts of the other frames.
void appendRangeWord(CommandFrame& frame, std::uint32_t rangeWord) {
    for (int i = 0; i < 4; ++i)
        frame.push_back(static_cast<std::uint8_t>(rangeWord >> (8 * i)));
}

} // namespace harvik::device
