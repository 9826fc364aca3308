/*
 * Maps a page and offset to one byte of a flat buffer, wrapping the offset within its page. Word
 * writes, block writes and reads are all built byte by byte on that mapping, so any access that
 * runs past the page end wraps to the page start.
 */
#include "sim/sample_memory.h"

namespace harvik::sim {

std::size_t SampleMemory::index(std::uint32_t page, std::uint32_t offset) const {
    // In probe mode page 0 is always used. Otherwise the page wraps modulo eight, so page 9 lands
    // on page 1.
    const std::uint32_t usedPage = probeAddressing_ ? 0 : page % kMemoryPages;
    return static_cast<std::size_t>(usedPage) * kPageBytes + offset % kPageBytes;
}

void SampleMemory::writeWord(std::uint32_t page, std::uint32_t offset, std::uint16_t word) {
    // The high byte goes first. Because offset+1 wraps too, a word at 0xFFFF is split between
    // 0xFFFF and 0x0000 of the same page.
    bytes_[index(page, offset)] = static_cast<std::uint8_t>(word >> 8);
    bytes_[index(page, offset + 1)] = static_cast<std::uint8_t>(word);
}

void SampleMemory::write(std::uint32_t page, std::uint32_t offset,
                         std::span<const std::uint8_t> data) {
    for (std::size_t i = 0; i < data.size(); ++i)
        bytes_[index(page, offset + static_cast<std::uint32_t>(i))] = data[i];
}

std::vector<std::uint8_t> SampleMemory::read(std::uint32_t page, std::uint32_t offset,
                                             std::uint32_t length) const {
    std::vector<std::uint8_t> out(length);
    for (std::uint32_t i = 0; i < length; ++i)
        out[i] = bytes_[index(page, offset + i)];
    return out;
}

} // namespace harvik::sim
