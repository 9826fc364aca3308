// Stored overviews come from a cache folder that anything may have written: any bytes must be
// refused or read safely, and every query of an accepted file stays within its bytes.

#include "decoding/overview_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harvik;
    const std::span<const std::uint8_t> bytes(data, size);
    auto stored = StoredOverview::parse(bytes);
    if (!stored)
        return 0;
    if (storedOverviewBytes(stored->seriesCount(), stored->samples()) != size)
        __builtin_trap();
    const std::uint64_t n = stored->samples();
    std::vector<MinMax> out(7);
    for (unsigned s = 0; s <= stored->seriesCount(); ++s)
        // Every level from the finest to the coarsest, ranges past the end included.
        for (std::uint64_t span = 64 * out.size(); span <= 2 * n + 64 * out.size(); span *= 16) {
            (void)stored->columns(s, 0, span, out);
            if (n > span)
                (void)stored->columns(s, n - span, n + span / 2, out);
        }
    return 0;
}
