#pragma once
// The recorded channels a command reports on: the columns "--channels" picks among them, and
// how the JSON output names a channel.

#include "cli/args.h"
#include "cli/json.h"
#include "cli/recording_samples.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace harvik::cli {

// The columns of `values` that --channels lists, in the order listed (every recorded channel
// without the option); an error names a channel not recorded.
Result<std::vector<std::size_t>> listedColumns(const ChannelValues& values, const Args& args);

// A channel as the JSON output names it: its number 1-8, or "L".
void writeChannelJson(JsonWriter& json, std::uint8_t channel);

} // namespace harvik::cli
