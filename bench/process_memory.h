#pragma once
// This process's resident memory as the kernel reports it in /proc/self/status.

#include "util/result.h"

#include <cstdint>

namespace harvik::bench {

// Sizes in bytes.
struct ProcessMemory {
    std::uint64_t resident = 0;     // VmRSS
    std::uint64_t peakResident = 0; // VmHWM: the most resident at any time so far
    std::uint64_t anonymous = 0;    // RssAnon: heap, stacks, private mappings
    std::uint64_t fileBacked = 0;   // RssFile: pages of mapped files
};

[[nodiscard]] Result<ProcessMemory> readProcessMemory();

} // namespace harvik::bench
