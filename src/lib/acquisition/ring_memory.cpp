/*
 * Owns one private anonymous mmap region used as a ring. Its size is a power of two, so a stream
 * position becomes an offset with a mask. prepare remaps only when the size changes, and the
 * destructor unmaps through release.
 */
#include "acquisition/ring_memory.h"

#include <bit>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace harvik::acquisition {

std::size_t defaultRingBytes() {
    constexpr std::uint64_t kLargeMachine = 64ull << 20;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const bool large =
        pages > 0 && pageSize > 0 &&
        static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) >= kLargeMachine;
    return large ? 0x1000000 : 0x800000;
}

RingMemory::~RingMemory() {
    release();
}

void RingMemory::release() {
    if (data_)
        munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

Status RingMemory::prepare(std::size_t bytes) {
    // mask() is size - 1 and works only for a power of two: 8 MiB gives mask 0x7FFFFF.
    if (bytes == 0 || !std::has_single_bit(bytes))
        return Error::internal("ring size " + std::to_string(bytes) + " is not a power of two");
    if (data_ && size_ == bytes)
        return {};
    // The old mapping is dropped first, so a failed mmap leaves the object empty with a null data
    // pointer.
    release();
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return Error::internal(std::string("ring memory: ") + std::strerror(errno));
    data_ = static_cast<std::uint8_t*>(mapped);
    size_ = bytes;
    return {};
}

void RingMemory::zero() {
    // With no mapping this does nothing.
    if (data_)
        std::memset(data_, 0, size_);
}

} // namespace harvik::acquisition
