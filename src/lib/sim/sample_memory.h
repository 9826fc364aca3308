#pragma once
// The device's 512 KiB sample memory: eight pages of 64 KiB. An address is a page and a 16-bit
// offset; the offset counter runs free and wraps within its page, so a read of up to 64 KiB
// stays in the page it starts in. A logic-input probe capture uses the 16-bit counter alone:
// until the next oscilloscope capture the page of a read is ignored.

#include <cstdint>
#include <span>
#include <vector>

namespace harvik::sim {

inline constexpr std::uint32_t kPageBytes = 0x10000;
inline constexpr std::uint32_t kMemoryPages = 8;

class SampleMemory {
public:
    SampleMemory() : bytes_(kPageBytes * kMemoryPages, 0) {}

    void setProbeAddressing(bool on) { probeAddressing_ = on; }

    // Writes one big-endian 16-bit word at page:offset.
    void writeWord(std::uint32_t page, std::uint32_t offset, std::uint16_t word);
    // Writes bytes from page:offset on, the offset wrapping within the page.
    void write(std::uint32_t page, std::uint32_t offset, std::span<const std::uint8_t> data);
    // `length` bytes (at most 64 KiB) from page:offset on.
    std::vector<std::uint8_t> read(std::uint32_t page, std::uint32_t offset,
                                   std::uint32_t length) const;

private:
    std::size_t index(std::uint32_t page, std::uint32_t offset) const;

    std::vector<std::uint8_t> bytes_;
    bool probeAddressing_ = false;
};

} // namespace harvik::sim
