#pragma once
// The overview cache for the commands: the user's cache (as the application finds it, with
// Harvik.ini's limit), and the overview of a recording's channels read through it.

#include "cli/recording_samples.h"
#include "decoding/minmax_overview.h"
#include "decoding/overview_cache.h"
#include "util/linear_conversion.h"

#include <memory>
#include <vector>

namespace harvik::cli {

OverviewCache userOverviewCache();

// Stores the overview of a recording file just saved; a failure only costs the next open time.
void cacheSavedRecording(const std::filesystem::path& file);

// The min/max overview of the recorded channels of a recorder recording, in the channels' units.
class ChannelOverview {
public:
    // Nothing for a recording without a stream; the reader's message when the stream cannot be
    // read.
    static Result<std::unique_ptr<ChannelOverview>> open(OpenedRecording& recording);

    // As OverviewReader::columns for the c-th channel of recordedChannels().
    bool columns(unsigned c, std::uint64_t first, std::uint64_t last, std::span<MinMax> out) const;

private:
    std::unique_ptr<OverviewReader> reader_;
    std::vector<unsigned> series_;             // per channel
    std::vector<LinearConversion> conversion_; // per channel
};

} // namespace harvik::cli
