#pragma once
// A recorded stream file checked byte for byte against what the simulated device sent.

#include "sim/simulated_device.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>

namespace harvik::bench {

// How many leading bytes of `file` agree with the stream the simulated device sends from its
// last stream start on: the file's size when every byte does. An error when the file cannot
// be read or the device took no stream start.
[[nodiscard]] Result<std::uint64_t> bytesAsSimulated(const sim::SimulatedDevice& device,
                                                     const std::filesystem::path& file);

} // namespace harvik::bench
