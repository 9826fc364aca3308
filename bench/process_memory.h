#pragma once
// This process's resident memory as the kernel reports it in /proc/self/status, and the heap
// as the C library's allocator counts it.

#include "util/result.h"

#include <cstdint>

namespace harvik::bench {

// Sizes in bytes.
struct ProcessMemory {
    std::uint64_t resident = 0;     // VmRSS
    std::uint64_t peakResident = 0; // VmHWM: the most resident at any time so far
    std::uint64_t anonymous = 0;    // RssAnon: heap, stacks, private mappings
    std::uint64_t fileBacked = 0;   // RssFile: pages of mapped files
    std::uint64_t heapInUse = 0;    // allocated by malloc and not freed
    std::uint64_t heapHeld = 0;     // taken from the system by malloc, in use or free
};

[[nodiscard]] Result<ProcessMemory> readProcessMemory();

} // namespace harvik::bench
