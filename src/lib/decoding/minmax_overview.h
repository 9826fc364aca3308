#pragma once
// A min/max pyramid over the decoded series of one recording, for drawing any zoom of a long
// recording without decoding every sample behind the pixels.
//
// Level 0 keeps the minimum and maximum of every 64 samples of each series, each further level
// of every 16 entries of the level below. Entries are floats rounded outward (the minimum down,
// the maximum up), so a spike is never shrunk. Samples that do not fill an entry yet are kept
// as a running minimum and maximum and answer queries too.

#include <array>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <span>
#include <vector>

namespace harvik {

struct MinMax {
    double Min;
    double Max;
};

inline constexpr unsigned kOverviewFirstLevel = 64;  // samples per level-0 entry
inline constexpr unsigned kOverviewLevelFactor = 16; // each level 16 times coarser

// Min/max pyramid over the decoded series of one recording. Thread-safe: one writer appends
// while readers query concurrently.
class MinMaxOverview {
public:
    explicit MinMaxOverview(unsigned seriesCount);
    ~MinMaxOverview();
    MinMaxOverview(const MinMaxOverview&) = delete;
    MinMaxOverview& operator=(const MinMaxOverview&) = delete;

    unsigned seriesCount() const { return seriesCount_; }
    std::uint64_t samples() const; // samples covered so far (per series)

    // Appends `count` samples of every series, position-major like DecodedSamples::Values: the
    // sample i of series s is values[s x count + i]. A span shorter than seriesCount x count
    // appends nothing. One writer at a time.
    void append(std::span<const double> values, std::uint64_t count);

    // Fills out[i] with min/max of series s over column i of [first, last) split into out.size()
    // equal columns (column i is [first + i x span / k, first + (i + 1) x span / k), span =
    // last - first, k = out.size()). The level read is the coarsest whose entries are no wider
    // than a column, and a column takes every entry of that level it overlaps (so it may reach
    // up to one entry beyond its edges), and the samples after the level's last whole entry as
    // one piece. A column with no samples yet (at or beyond samples()) gets NaN for both.
    // Returns false, leaving out unchanged, when a column would span fewer samples than one
    // level-0 entry (the caller decodes raw samples instead), when out is empty or the series
    // does not exist.
    bool columns(unsigned series, std::uint64_t first, std::uint64_t last,
                 std::span<MinMax> out) const;

    // Samples per entry at a level: 64 x 16^level.
    static std::uint64_t entrySamples(unsigned level);
    // Bytes held for the entries (for memory checks).
    std::uint64_t memoryBytes() const;

private:
    struct Series;
    struct Published;

    unsigned seriesCount_;
    std::vector<std::unique_ptr<Series>> series_; // the writer's state and the entries
    std::unique_ptr<Published> published_;        // what readers see, under mutex_
    mutable std::shared_mutex mutex_;
};

// The overview of a series in volts shown in sensor units (value = gain x volts + offset): a
// negative gain swaps minimum and maximum.
MinMax scaledMinMax(MinMax volts, double gain, double offset);

} // namespace harvik
