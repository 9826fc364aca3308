/*
 * Gives the overview of a recording's stream. It uses the cache's stored entry when there is one;
 * otherwise it builds the pyramid from the file, stores it, and reads the mapped copy in its
 * place. The built pyramid is kept when storing or mapping fails. cacheRecordingOverview takes the
 * same path only to fill the cache.
 */
#include "decoding/recording_overview.h"

#include "decoding/overview_builder.h"
#include "decoding/stream_source.h"
#include "recordings/hk_recording.h"

namespace harvik {

std::unique_ptr<StoredOverview> storeAndMap(const OverviewCache& cache, const RecordingIdentity& id,
                                            const MinMaxOverview& overview) {
    if (!cache.store(id, overview).ok())
        return nullptr;
    return cache.find(id, overview.seriesCount(), overview.samples());
}

Result<std::unique_ptr<OverviewReader>> recordingOverview(const OverviewCache* cache,
                                                          const RecordingStream& stream) {
    FileStreamSource source(stream.source, stream.dataOffset, stream.header.RecordedBytes);
    const auto samples = overviewSamples(stream.header, source);
    if (!samples)
        return samples.failure();
    const unsigned series = overviewSeriesCount(stream.header);
    // Starts as an error so that a missing cache and a failed identity both skip the lookup and
    // the store. It holds a value only when cache is non-null, which is what makes the later
    // dereference of cache sound.
    Result<RecordingIdentity> id = Error::internal("no cache");
    if (cache) {
        id = identityOf(stream.file, stream.dataOffset);
        if (id)
            if (auto stored = cache->find(*id, series, *samples))
                return std::unique_ptr<OverviewReader>(std::move(stored));
    }
    auto overview = std::make_unique<MinMaxOverview>(series);
    if (Status built = OverviewBuilder(stream.header, *overview).build(source); !built)
        return built.failure();
    if (id)
        if (auto stored = storeAndMap(*cache, *id, *overview))
            return std::unique_ptr<OverviewReader>(std::move(stored));
    return std::unique_ptr<OverviewReader>(std::move(overview));
}

Status cacheRecordingOverview(const OverviewCache& cache, const std::filesystem::path& file) {
    auto loaded = readRecording(file);
    if (!loaded)
        return loaded.failure();
    // Other kinds of recording, or one without a stream source, are not an error: nothing is
    // cached for them.
    if (loaded->kind != RecordingKind::Recorder || !loaded->source)
        return {};
    auto overview = recordingOverview(
        &cache, {file, loaded->streamHeader, *loaded->source, loaded->dataOffset});
    return overview ? Status{} : Status{overview.failure()};
}

} // namespace harvik
