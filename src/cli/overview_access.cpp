/*
 * Opens the user's overview cache the way the application resolves it, from the executable's
 * directory and the environment. It uses that cache both to store the overview of a newly saved
 * recording and to read a recorder recording's channels. ChannelOverview::open maps each recorded
 * channel to its series in the overview and to its linear conversion. columns then reads that
 * series and scales each min/max column into the channel's units.
 */
#include "cli/overview_access.h"

#include "app/overview_cache_setup.h"
#include "decoding/overview_builder.h"
#include "decoding/recording_overview.h"

#include <algorithm>
#include <filesystem>

namespace harvik::cli {

OverviewCache userOverviewCache() {
    std::error_code ec;
    // On failure ec is set and the path is empty, so the application paths are resolved from an
    // empty directory.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    const AppPaths paths = resolveAppPaths(executable.parent_path(), processEnvironment());
    // Without a readable Harvik.ini the cache keeps its default limit.
    auto ini = IniFile::load(paths.iniFile());
    return app::userOverviewCache(paths, ini ? *ini : IniFile{});
}

void cacheSavedRecording(const std::filesystem::path& file) {
    (void)cacheRecordingOverview(userOverviewCache(), file);
}

Result<std::unique_ptr<ChannelOverview>> ChannelOverview::open(OpenedRecording& recording) {
    SignalRecord& record = recording.record;
    // Other kinds give a null pointer as a success, so callers must check the pointer as well as
    // the result.
    if (record.kind() != RecordingKind::Recorder)
        return std::unique_ptr<ChannelOverview>();
    auto source = record.dataSource();
    if (!source)
        return source.failure();
    const StreamAcqSettings& header = record.streamHeader();
    const OverviewCache cache = userOverviewCache();
    auto reader =
        recordingOverview(&cache, {record.sourceFile(), header, **source, record.dataOffset()});
    if (!reader)
        return reader.failure();
    auto overview = std::make_unique<ChannelOverview>();
    overview->reader_ = std::move(*reader);
    for (std::uint8_t channel : recordedChannels(record)) {
        // The overview holds the positions in stream order, then input L.
        const auto end =
            header.Order.begin() + std::min<std::size_t>(header.ActiveCount, header.Order.size());
        const auto at = std::find(header.Order.begin(), end, channel);
        // A channel's series is its position among the first ActiveCount entries of Order, and
        // input L comes after them. Example: with Order starting 3,0,5 and ActiveCount 3, channel
        // 5 reads series 2 and L reads series 3.
        overview->series_.push_back(channel == kInputLChannel
                                        ? header.ActiveCount
                                        : static_cast<unsigned>(at - header.Order.begin()));
        // Input L gets a default-constructed conversion instead of a channel calibration.
        overview->conversion_.push_back(
            channel == kInputLChannel ? LinearConversion{} : channelConversion(recording, channel));
    }
    return overview;
}

bool ChannelOverview::columns(unsigned c, std::uint64_t first, std::uint64_t last,
                              std::span<MinMax> out) const {
    // An index past the recorded channels, or a failed read, gives false before any scaling.
    if (c >= series_.size() || !reader_->columns(series_[c], first, last, out))
        return false;
    for (MinMax& column : out)
        column = scaledMinMax(column, conversion_[c].k, conversion_[c].b);
    return true;
}

} // namespace harvik::cli
