#pragma once
// A min/max pyramid stored in a file, read in place (through a memory map) so that only the
// entries a view touches are ever loaded.
//
// Layout, little-endian:
//   "HKOVERVW", u32 version (1), u32 series count, u32 level count (10), u32 samples per level-0
//   entry (64), u32 level factor (16), u64 samples per series,
//   u64 whole entries per level (level 0 first; level l holds samples / (64 x 16^l)),
//   f64 min, f64 max of the tail of each level of each series (series 0 first, its levels in
//   order; the tail of level l is the samples after its last whole entry; +inf, -inf for none),
//   u64 checksum of all the bytes above (util/checksum.h),
// then the entries, level 0 first, within a level series 0 first: f32 min, f32 max each.
// The reader checks every count against the bytes present before it answers a query.

#include "decoding/minmax_overview.h"
#include "util/mapped_file.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace harvik {

class AtomicFileWriter;

// Series are bounded so that a header never asks for an absurd amount of bytes.
inline constexpr unsigned kStoredOverviewMaxSeries = 64;

// Writes a complete overview (no writer appending) to an open file.
[[nodiscard]] Status writeOverview(const MinMaxOverview& overview, AtomicFileWriter& out);

// Bytes the stored form of an overview takes.
std::uint64_t storedOverviewBytes(unsigned seriesCount, std::uint64_t samples);

// A stored overview: bytes checked once, then queried in place. It holds the bytes' owner
// (a memory map) when it was opened from a file, and only views them when parsed from a span.
class StoredOverview final : public OverviewReader {
public:
    // Checks the bytes; they must outlive the result.
    static Result<StoredOverview> parse(std::span<const std::uint8_t> bytes);
    // Maps and checks a file.
    static Result<std::unique_ptr<StoredOverview>> open(const std::filesystem::path& file);

    unsigned seriesCount() const override { return seriesCount_; }
    std::uint64_t samples() const override { return samples_; }
    bool columns(unsigned series, std::uint64_t first, std::uint64_t last,
                 std::span<MinMax> out) const override;

private:
    StoredOverview() = default;

    std::optional<MappedFile> file_; // the owner of bytes_, when mapped
    std::span<const std::uint8_t> bytes_;
    unsigned seriesCount_ = 0;
    std::uint64_t samples_ = 0;
    std::vector<std::uint64_t> complete_;    // per level
    std::vector<std::uint64_t> levelOffset_; // byte offset of each level's entries
    std::vector<MinMax> tails_;              // series x levels
};

} // namespace harvik
