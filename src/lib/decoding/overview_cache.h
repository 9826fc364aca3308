#pragma once
// A folder of stored overviews (decoding/overview_file.h), one per recording, so that a long
// recording opens at once the second time. An entry is named after the recording's identity:
// its size, modification time and a checksum of its headers, so a changed recording simply
// finds no entry. Entries are written under a temporary name and renamed, never changed in
// place (readers map them); damaged ones are removed when found. The folder is kept under a
// size limit by removing the least recently used entries first (a hit renews an entry's time).
//
// Any thread may use a cache; several processes may share the folder.

#include "decoding/minmax_overview.h"
#include "decoding/overview_file.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace harvik {

// What tells one version of a recording file from another.
struct RecordingIdentity {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;      // modification time, nanoseconds since the epoch
    std::uint64_t headerChecksum = 0; // of the file's first headerBytes bytes

    bool operator==(const RecordingIdentity&) const = default;
};

// The identity of a file whose headers are its first headerBytes bytes (at most 16 MiB of them
// are read).
Result<RecordingIdentity> identityOf(const std::filesystem::path& file, std::uint64_t headerBytes);

inline constexpr std::uint64_t kDefaultOverviewCacheBytes = std::uint64_t{1} << 30;

class OverviewCache {
public:
    OverviewCache(std::filesystem::path folder, std::uint64_t limitBytes)
        : folder_(std::move(folder)), limitBytes_(limitBytes) {}

    const std::filesystem::path& folder() const { return folder_; }
    std::uint64_t limitBytes() const { return limitBytes_; }

    // The entry of a recording, mapped, when there is a sound one with that many series and
    // samples; a damaged or mismatched entry is removed and nothing is returned.
    std::unique_ptr<StoredOverview> find(const RecordingIdentity& id, unsigned seriesCount,
                                         std::uint64_t samples) const;
    // Stores a complete overview (no writer appending) as the recording's entry, then removes
    // the least recently used entries until the folder is within the limit. An overview larger
    // than the limit is not stored.
    [[nodiscard]] Status store(const RecordingIdentity& id, const MinMaxOverview& overview) const;

    std::filesystem::path entryPath(const RecordingIdentity& id) const;

private:
    void evictBeyondLimit(const std::filesystem::path& keep) const;

    std::filesystem::path folder_;
    std::uint64_t limitBytes_;
};

} // namespace harvik
