/*
 * By default a SampleSource has no overview and no detached reader. MemorySampleSource overrides
 * both and keeps its series-major values behind a shared pointer, so detached readers share the
 * same values.
 */
#include "chart/sample_source.h"

#include <algorithm>

namespace harvik::chart {

bool SampleSource::columns(unsigned, std::uint64_t, std::uint64_t, std::span<MinMax>) const {
    return false;
}

std::unique_ptr<SampleSource> SampleSource::detachedReader() const {
    return nullptr;
}

// Samples per series is the integer quotient: 10 values over 3 series give 3 samples, and the
// tenth value is never read. Zero series give zero samples.
MemorySampleSource::MemorySampleSource(unsigned seriesCount,
                                       std::shared_ptr<const std::vector<double>> values)
    : seriesCount_(seriesCount), samples_(seriesCount == 0 ? 0 : values->size() / seriesCount),
      values_(std::move(values)) {}

MemorySampleSource::MemorySampleSource(unsigned seriesCount, std::vector<double> values,
                                       bool withOverview)
    : MemorySampleSource(seriesCount,
                         std::make_shared<const std::vector<double>>(std::move(values))) {
    if (withOverview && seriesCount_ > 0) {
        overview_ = std::make_unique<MinMaxOverview>(seriesCount_);
        overview_->append(*values_, samples_);
    }
}

// The copy shares values_ through the pointer, so the data lives on while any reader holds it; the
// copy has no overview, so its columns returns false.
std::unique_ptr<SampleSource> MemorySampleSource::detachedReader() const {
    return std::unique_ptr<SampleSource>(new MemorySampleSource(seriesCount_, values_));
}

Status MemorySampleSource::read(std::uint64_t first, std::uint64_t count, std::span<double> out) {
    // Writing the bound as count > samples_ - first avoids overflowing first + count.
    if (first > samples_ || count > samples_ - first || out.size() != seriesCount_ * count)
        return Error::internal("samples outside the series");
    for (unsigned s = 0; s < seriesCount_; ++s)
        std::copy_n(values_->begin() + static_cast<std::ptrdiff_t>(s * samples_ + first), count,
                    out.begin() + static_cast<std::ptrdiff_t>(s * count));
    return {};
}

bool MemorySampleSource::columns(unsigned series, std::uint64_t first, std::uint64_t last,
                                 std::span<MinMax> out) const {
    // Without an overview (none was asked for, or there are zero series) this returns false.
    return overview_ && overview_->columns(series, first, last, out);
}

} // namespace harvik::chart
