#pragma once
// Where a chart's series take their values from: decoded samples of every series, and, when
// the source has one, the min/max overview for columns covering many samples each.

#include "decoding/minmax_overview.h"
#include "util/result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace harvik::chart {

class SampleSource {
public:
    virtual ~SampleSource() = default;
    virtual unsigned seriesCount() const = 0;
    virtual std::uint64_t samples() const = 0;
    // Samples [first, first + count) of every series, series-major: sample first + i of series
    // s goes to out[s x count + i]. out holds seriesCount() x count values.
    [[nodiscard]] virtual Status read(std::uint64_t first, std::uint64_t count,
                                      std::span<double> out) = 0;
    // As MinMaxOverview::columns; false when the source has no overview for it.
    virtual bool columns(unsigned series, std::uint64_t first, std::uint64_t last,
                         std::span<MinMax> out) const;
    // A reader of the same samples for another thread: it holds what it reads, so it may go on
    // while this source is read, replaced or gone. Null when the source has none (the default).
    virtual std::unique_ptr<SampleSource> detachedReader() const;
};

// Series held in memory (a sweep, a test signal), with a min/max overview built once.
class MemorySampleSource final : public SampleSource {
public:
    // values: series-major, seriesCount x samples.
    MemorySampleSource(unsigned seriesCount, std::vector<double> values, bool withOverview);

    unsigned seriesCount() const override { return seriesCount_; }
    std::uint64_t samples() const override { return samples_; }
    Status read(std::uint64_t first, std::uint64_t count, std::span<double> out) override;
    bool columns(unsigned series, std::uint64_t first, std::uint64_t last,
                 std::span<MinMax> out) const override;
    // Shares the values (without the overview).
    std::unique_ptr<SampleSource> detachedReader() const override;

private:
    MemorySampleSource(unsigned seriesCount, std::shared_ptr<const std::vector<double>> values);

    unsigned seriesCount_;
    std::uint64_t samples_;
    std::shared_ptr<const std::vector<double>> values_;
    std::unique_ptr<MinMaxOverview> overview_;
};

} // namespace harvik::chart
