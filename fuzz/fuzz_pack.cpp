// Pack files are exchanged between users: inflating and reading any bytes must be safe and
// bounded, and a pack that was read must write back to a stream that reads the same again.

#include "sensors/pack.h"
#include "stable_write.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

void checkStable(const harvik::sensors::Pack& pack) {
    using namespace harvik::sensors;
    harvik::fuzz::expectStableWrite(
        pack, [](const Pack& p) { return serializePack(p); },
        [](const std::vector<std::uint8_t>& b) { return parsePack(b); });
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
