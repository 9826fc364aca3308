// Catalogue and selections files come from users and other installations: reading any bytes
// must be safe, and whatever is read must write back to bytes that read the same again.

#include "sensors/catalogue_format.h"
#include "stable_write.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// encode(decode(bytes)) is a fixed point: decoding it and encoding again gives it back.
template <class Catalogue>
void checkStable(std::span<const std::uint8_t> bytes,
                 harvik::Result<Catalogue> (*decode)(std::span<const std::uint8_t>),
                 harvik::Result<Bytes> (*encode)(const Catalogue&)) {
    if (const auto first = decode(bytes))
        harvik::fuzz::expectStableWrite(*first, encode, decode);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harvik::sensors;
    const std::span<const std::uint8_t> bytes(data, size);
    checkStable(bytes, decodeSensorFile, encodeSensorFile);
    checkStable(bytes, decodeProbeFile, encodeProbeFile);
    checkStable(bytes, decodeOptionFile, encodeOptionFile);

    const auto selections = decodeSelections(bytes);
    if (selections) {
        const Bytes written = encodeSelections(*selections);
        const auto again = decodeSelections(written);
        if (!again || encodeSelections(*again) != written)
            __builtin_trap();
    }
    return 0;
}
