/*
 * Collects this process's memory figures: four resident sizes parsed from /proc/self/status, whose
 * lines read "key value kB", converted to bytes, then the heap totals from mallinfo2.
 */
#include "process_memory.h"

#include <array>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <utility>

namespace harvik::bench {

Result<ProcessMemory> readProcessMemory() {
    std::ifstream status("/proc/self/status");
    if (!status)
        return Error::file("cannot read /proc/self/status");
    ProcessMemory memory;
    const std::array<std::pair<const char*, std::uint64_t*>, 4> fields = {{
        {"VmRSS:", &memory.resident},
        {"VmHWM:", &memory.peakResident},
        {"RssAnon:", &memory.anonymous},
        {"RssFile:", &memory.fileBacked},
    }};
    unsigned found = 0;
    for (std::string line; std::getline(status, line);) {
        std::istringstream words(line);
        std::string key, unit;
        std::uint64_t kib = 0;
        // Lines that do not hold a key, a number and the unit kB are skipped.
        if (!(words >> key >> kib >> unit) || unit != "kB")
            continue;
        for (const auto& [name, into] : fields)
            if (key == name) {
                *into = kib * 1024;
                ++found;
            }
    }
    // The read fails unless four field lines matched, so a kernel lacking one reports an error,
    // not a zero.
    if (found != fields.size())
        return Error::format("/proc/self/status lacks a resident memory field");
    const struct mallinfo2 heap = mallinfo2();
    // Memory obtained through mmap (hblkhd) is counted in both totals alongside the main arena.
    memory.heapInUse = heap.uordblks + heap.hblkhd;
    memory.heapHeld = heap.arena + heap.hblkhd;
    return memory;
}

} // namespace harvik::bench
