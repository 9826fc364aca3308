#pragma once
// Command frames: every message to the device is one short byte string carried by one vendor
// control OUT transfer; answers come on bulk IN endpoint 0x81. Pure encoding, no I/O.

#include "device/transport.h"
#include "recordings/acq_fields.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace harvik::device {

using CommandFrame = std::vector<std::uint8_t>;

// Command byte 0.
enum class FrameClass : std::uint8_t {
    Command = 4,     // a sub-frame, no answer
    MemoryWrite = 5, // up to 64 bytes to a 16-bit address, 1-byte acknowledgement
    Query = 7,       // answer length, a sub-frame; the answer follows on bulk IN
    Stream = 8,      // a sub-frame that starts the continuous sample stream
};

// The code of a sub-frame (L, code, arguments).
enum class SubFrameCode : std::uint8_t {
    ReadSampleMemory = 3,
    SetRanges = 4,
    StartProbe = 10,
    StartOscilloscope = 11,
    StartStream = 12,
    ScannerBridgeOn = 13,
    ScannerBridgeOff = 15,
    AuxReset = 16,
    LineWrite = 18,
    LineRead = 21,
    LineStatus = 23,
    ReadCalibration = 28,
    GeneratorStop = 31,
    AuxPass = 32,
    AuxPassFromMemory = 33,
    AuxQuery = 34,
};

inline constexpr std::uint8_t kVendorOutRequestType = 0x40;
inline constexpr std::uint8_t kBulkInEndpoint = 0x81;
inline constexpr std::uint8_t kMemoryWriteTarget = 2;
inline constexpr std::size_t kMemoryWriteChunk = 64;
inline constexpr std::size_t kMemoryReadChunk = 65536;
// A sub-frame's length byte counts itself and its code, so it carries at most 253 argument bytes.
inline constexpr std::size_t kMaxSubFrameArguments = 253;
inline constexpr int kDefaultWriteTimeoutMs = 25;

// Setup packet of a command: type 0x40, command bytes 0-4 as request, value and index, and the
// data stage length (command length - 5, or 0) little-endian.
SetupPacket setupPacketFor(std::span<const std::uint8_t> command);
// Command bytes 5 onward; empty for a command of five bytes or fewer.
std::span<const std::uint8_t> dataStageOf(std::span<const std::uint8_t> command);

// 16-bit counts and addresses inside commands are big-endian; 65536 travels as 0.
void appendBigEndian16(CommandFrame& frame, std::uint32_t value);

// `code`, args.
CommandFrame rawFrame(std::uint8_t code, std::span<const std::uint8_t> args);
// 4, n+2, code, args.
CommandFrame sendFrame(std::uint8_t code, std::span<const std::uint8_t> args);
// 7, answer length, n+2, code, args.
CommandFrame queryFrame(std::uint8_t code, std::span<const std::uint8_t> args,
                        std::uint32_t answerLength);
// 7, answer length, n+1, bytes.
CommandFrame queryBytesFrame(std::span<const std::uint8_t> bytes, std::uint32_t answerLength);
// 5, n+4, 2, address, n data bytes (n at most 64).
CommandFrame memoryWriteFrame(std::uint16_t address, std::span<const std::uint8_t> chunk);
// 7, length, 7, 3, page, offset, length (length 1..65536).
CommandFrame memoryReadFrame(std::uint8_t page, std::uint16_t offset, std::uint32_t length);
// 4, 6, 4, the range word's four bytes, low byte first.
CommandFrame setRangesFrame(std::uint32_t rangeWord);

// Range codes (0-7) of channels 1-8 and input L packed three bits each, channel i at bit 3i.
std::uint32_t packRangeWord(std::span<const std::uint8_t, kRangeEntries> ranges);
void appendRangeWord(CommandFrame& frame, std::uint32_t rangeWord);

} // namespace harvik::device
