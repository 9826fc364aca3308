#pragma once
// The ring a recorder run streams through: private anonymous memory of a power-of-two size,
// made once and reused by every run (zeroed at each start).

#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace harvik::acquisition {

// 16 MiB when the machine has at least 64 MiB of memory, otherwise 8 MiB.
std::size_t defaultRingBytes();

class RingMemory {
public:
    RingMemory() = default;
    RingMemory(const RingMemory&) = delete;
    RingMemory& operator=(const RingMemory&) = delete;
    ~RingMemory();

    // Maps `bytes` (a power of two) unless that size is mapped already; fails when the size is
    // not a power of two or the memory cannot be had.
    [[nodiscard]] Status prepare(std::size_t bytes);
    void zero();

    std::size_t size() const { return size_; }
    std::size_t mask() const { return size_ - 1; }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    // The byte at absolute stream position x.
    std::uint8_t at(std::uint64_t x) const { return data_[x & mask()]; }
    // `length` bytes from absolute position x, which must not cross the ring's end.
    std::span<std::uint8_t> slice(std::uint64_t x, std::size_t length) {
        return {data_ + (x & mask()), length};
    }

private:
    void release();

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace harvik::acquisition
