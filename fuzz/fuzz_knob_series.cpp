// A knob's stored list comes from settings files that users exchange: reading any bytes must be
// safe, and a list that was read must write back to bytes that read the same again.

#include "chart/knob_series_data.h"
#include "stable_write.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harvik::chart;
    if (const auto values = readSeriesData(std::span<const std::uint8_t>(data, size)))
        harvik::fuzz::expectStableWrite(
            *values, [](const TSeriesValues& v) { return std::optional(writeSeriesData(v)); },
            [](const std::vector<std::uint8_t>& b) { return readSeriesData(b); });
    return 0;
}
