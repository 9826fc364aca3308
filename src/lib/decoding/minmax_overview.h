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
// Enough levels for 64 x 16^9 (about 4 x 10^12) samples per series.
inline constexpr unsigned kOverviewLevels = 10;

// A min/max pyramid that answers column queries: built in memory, or stored in a file.
class OverviewReader {
public:
    virtual ~OverviewReader() = default;
    virtual unsigned seriesCount() const = 0;
    virtual std::uint64_t samples() const = 0; // samples covered (per series)
    // Fills out[i] with min/max of series s over column i of [first, last) split into out.size()
    // equal columns (column i is [first + i x span / k, first + (i + 1) x span / k), span =
    // last - first, k = out.size()). The level read is the coarsest whose entries are no wider
    // than a column, and a column takes every entry of that level it overlaps (so it may reach
    // up to one entry beyond its edges), and the samples after the level's last whole entry as
    // one piece. A column with no samples yet (at or beyond samples()) gets NaN for both.
    // Returns false, leaving out unchanged, when a column would span fewer samples than one
    // level-0 entry (the caller decodes raw samples instead), when out is empty or the series
    // does not exist.
    virtual bool columns(unsigned series, std::uint64_t first, std::uint64_t last,
                         std::span<MinMax> out) const = 0;

    // Samples per entry at a level: 64 x 16^level.
    static std::uint64_t entrySamples(unsigned level);
};

// Min/max pyramid over the decoded series of one recording, built in memory. Thread-safe: one
// writer appends while readers query concurrently.
class MinMaxOverview final : public OverviewReader {
public:
    explicit MinMaxOverview(unsigned seriesCount);
    ~MinMaxOverview() override;
    MinMaxOverview(const MinMaxOverview&) = delete;
    MinMaxOverview& operator=(const MinMaxOverview&) = delete;

    unsigned seriesCount() const override { return seriesCount_; }
    std::uint64_t samples() const override;

    // Appends `count` samples of every series, position-major like DecodedSamples::Values: the
    // sample i of series s is values[s x count + i]. A span shorter than seriesCount x count
    // appends nothing. One writer at a time.
    void append(std::span<const double> values, std::uint64_t count);

    bool columns(unsigned series, std::uint64_t first, std::uint64_t last,
                 std::span<MinMax> out) const override;

    // For storing the pyramid, while no writer appends. Whole entries at a level: samples() /
    // entrySamples(level) for every series.
    std::uint64_t completeEntries(unsigned level) const;
    // The samples after the level's last whole entry, as one min/max ({+inf, -inf} for none).
    MinMax tail(unsigned series, unsigned level) const;
    // Copies entries [first, first + out.size()) of a level; false when they are not all there.
    bool entries(unsigned series, unsigned level, std::uint64_t first, std::span<MinMax> out) const;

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
