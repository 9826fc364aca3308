#pragma once
// The overview of a recorder recording's stream through the overview cache: the stored entry
// when there is one, otherwise built from the file and stored for the next time.
//
//     OverviewCache cache(folder, limit);
//     auto overview = recordingOverview(&cache, {file, header, source, dataOffset});

#include "decoding/minmax_overview.h"
#include "decoding/overview_cache.h"
#include "recordings/byte_source.h"
#include "recordings/stream_acq_settings.h"
#include "util/result.h"

#include <filesystem>
#include <memory>

namespace harvik {

// The stream of a recording file: header.RecordedBytes bytes from dataOffset on in source.
struct RecordingStream {
    const std::filesystem::path& file;
    const StreamAcqSettings& header;
    ByteSource& source;
    std::uint64_t dataOffset = 0;
};

// Stores a complete overview as the entry of `id` and gives the stored entry, mapped, to read
// in its place (the pyramid in memory can go); nothing when it cannot be stored or mapped.
std::unique_ptr<StoredOverview> storeAndMap(const OverviewCache& cache, const RecordingIdentity& id,
                                            const MinMaxOverview& overview);

// The overview of the stream in volts (see OverviewBuilder); with a cache, its entry, or the
// overview built and stored. A failure to store is no error: the built overview is returned.
Result<std::unique_ptr<OverviewReader>> recordingOverview(const OverviewCache* cache,
                                                          const RecordingStream& stream);

// Builds and stores the entry of a recorder recording file just written (nothing for other
// kinds of recording).
[[nodiscard]] Status cacheRecordingOverview(const OverviewCache& cache,
                                            const std::filesystem::path& file);

} // namespace harvik
