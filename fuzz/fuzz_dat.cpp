// Older-format recordings from untrusted bytes: refused with a message, or converted into a
// sweep or a packed stream that the headers describe exactly.

#include "recordings/dat_reader.h"

#include <cstdint>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harvik;
    MemoryByteSource source(std::vector<std::uint8_t>(data, data + size));
    auto loaded = readDat(source, "fuzz.dat");
    if (!loaded) {
        check(!loaded.error().empty());
        return 0;
    }
    if (loaded->kind == RecordingKind::Oscilloscope) {
        check(loaded->sweep && validate(loaded->sweep->header) &&
              loaded->sweep->samples.size() == loaded->sweep->header.TotalBytes);
    } else {
        check(validate(loaded->streamHeader) && loaded->source &&
              loaded->source->size() == loaded->streamHeader.RecordedBytes);
    }
    return 0;
}
