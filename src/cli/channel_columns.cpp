/*
 * Turns --channels into column positions within a recording's values and writes a channel's JSON
 * name. listedColumns matches each listed channel against values.channels(), so callers can
 * address columns by index. Without the option, every recorded channel is taken in recorded order
 * as 0..n-1.
 */
#include "cli/channel_columns.h"

#include "cli/channel_args.h"
#include "recordings/channels.h"

#include <algorithm>

namespace harvik::cli {

Result<std::vector<std::size_t>> listedColumns(const ChannelValues& values, const Args& args) {
    const auto& recorded = values.channels();
    if (!args.option("channels")) {
        std::vector<std::size_t> all(recorded.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = i;
        return all;
    }
    auto listed = parseChannelList(args);
    if (!listed)
        return listed.failure();
    std::vector<std::size_t> columns;
    for (const std::size_t ch : *listed) {
        // The column is the channel's position in the recorded list. For example, recorded {0, 2,
        // kInputLChannel} with --channels 3,L gives columns {1, 2}, and a repeated channel yields
        // its column twice.
        const auto at = std::find(recorded.begin(), recorded.end(), ch);
        if (at == recorded.end())
            return Error::badInput("channel " + channelName(static_cast<std::uint8_t>(ch)) +
                                   " is not in the recording");
        columns.push_back(static_cast<std::size_t>(at - recorded.begin()));
    }
    return columns;
}

void writeChannelJson(JsonWriter& json, std::uint8_t channel) {
    if (channel == kInputLChannel)
        json.value("L");
    else
        json.value(unsigned{channel} + 1u);
}

} // namespace harvik::cli
