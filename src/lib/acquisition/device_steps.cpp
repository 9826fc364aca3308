/*
 * Reads the range and logic words from fixed byte positions of the three start-command kinds and
 * moves them to and from the device state cache. It also trims a command to the length its header
 * declares, and turns trigger answers into record start addresses and a capture-time estimate. The
 * overloads of each function differ only in the offsets or length byte they use.
 */
#include "acquisition/device_steps.h"

#include "util/rounding.h"

namespace harvik::acquisition {
namespace {

// Command positions of the two words.
struct WordPlaces {
    std::size_t rangeWord; // four bytes, low byte first
    std::size_t logicWord; // two bytes, little-endian
};
constexpr WordPlaces kScopePlaces{29, 27};
constexpr WordPlaces kProbePlaces{15, 13};
constexpr WordPlaces kStreamPlaces{20, 18};

// Assembles the words little-endian, shifting byte i left by 8*i: bytes 01 02 03 04 at rangeWord
// give 0x04030201. The command must hold at least rangeWord + 4 bytes.
DeviceWords readWords(std::span<const std::uint8_t> command, WordPlaces at) {
    DeviceWords words;
    for (std::size_t i = 0; i < 4; ++i)
        words.rangeWord |= std::uint32_t{command[at.rangeWord + i]} << (8 * i);
    words.logicWord =
        static_cast<std::uint16_t>(command[at.logicWord] | command[at.logicWord + 1] << 8);
    return words;
}

} // namespace

DeviceWords wordsOf(const device::OscStartCommand& command) {
    return readWords(command, kScopePlaces);
}
DeviceWords wordsOf(const device::ProbeStartCommand& command) {
    return readWords(command, kProbePlaces);
}
DeviceWords wordsOf(const device::StreamStartCommand& command) {
    return readWords(command, kStreamPlaces);
}

DeviceWords cachedWords(const device::DeviceStateCache& cache) {
    return {cache.rangeWord(), cache.logicWord()};
}

void store(device::DeviceStateCache& cache, const DeviceWords& words) {
    cache.setRangeWord(words.rangeWord);
    cache.setLogicWord(words.logicWord);
}

// Query frames count the sub-frame from byte 3 on; the stream frame counts from byte 1.
std::span<const std::uint8_t> sentBytes(const device::OscStartCommand& command) {
    // The length byte counts the bytes after the first three, so command[3] == 40 sends 43 bytes.
    // min keeps the span inside the array if the header claims more bytes than it holds.
    return std::span(command).first(std::min<std::size_t>(command[3] + 3u, command.size()));
}
std::span<const std::uint8_t> sentBytes(const device::ProbeStartCommand& command) {
    return std::span(command).first(std::min<std::size_t>(command[3] + 3u, command.size()));
}
std::span<const std::uint8_t> sentBytes(const device::StreamStartCommand& command) {
    return std::span(command).first(std::min<std::size_t>(command[1] + 1u, command.size()));
}

std::uint32_t scopeRecordStart(const std::array<std::uint8_t, 3>& answer,
                               const OscAcqSettings& settings) {
    std::uint32_t w = answer[0] | std::uint32_t{answer[1]} << 8;
    const std::uint8_t check = answer[2];
    // w is kept as read when the check byte equals its high byte or its low byte is 252 or more.
    if ((w >> 8) != check && (w & 0xFF) < 252)
        w = (w & 0xFF) | std::uint32_t{check} << 8;
    // The subtraction is done in 32 bits and then wrapped to 16: w 0x0005 with StartOffset 0x10
    // gives 0xFFF5 before AddressMask is applied.
    return ((w - settings.StartOffset) & 0xFFFF) & settings.AddressMask;
}

std::uint32_t probeRecordStart(const std::array<std::uint8_t, 2>& answer,
                               const device::ProbeAcqSettings& settings) {
    const std::uint32_t w = answer[0] | std::uint32_t{answer[1]} << 8;
    // Wraps to 24 bits, so w 0x0002 with StartOffset 3 gives 0xFFFFFF.
    return (w - settings.StartOffset) & 0xFFFFFF;
}

std::uint32_t expectedCaptureMs(std::uint64_t samples, double rate, std::uint32_t totalBytes) {
    // A zero or negative rate yields 0 instead of dividing.
    if (rate <= 0)
        return 0;
    // For 1000 samples at rate 1000 with 500000 bytes: (1 + 0.5) x 1000 gives 1500 ms.
    return static_cast<std::uint32_t>(roundEvenToInt(
        (static_cast<double>(samples) / rate + static_cast<double>(totalBytes) / 1000000.0) *
        1000.0));
}

} // namespace harvik::acquisition
