// Pack files are exchanged between users: inflating and reading any bytes must be safe and
// bounded, and a pack that was read must write back to a stream that reads the same again.

#include "sensors/pack.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

void checkStable(const harvik::sensors::Pack& pack) {
    using namespace harvik::sensors;
    const auto written = serializePack(pack);
    if (!written)
        __builtin_trap();
    const auto again = parsePack(*written);
    if (!again)
        __builtin_trap();
    const auto rewritten = serializePack(*again);
    if (!rewritten || *rewritten != *written)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harvik::sensors;
    const std::span<const std::uint8_t> bytes(data, size);
    // The bytes as a compressed pack, and as the inflated content (reaching the parser directly).
    if (const auto pack = decodePack(bytes))
        checkStable(*pack);
    if (const auto pack = parsePack(bytes))
        checkStable(*pack);
    return 0;
}
