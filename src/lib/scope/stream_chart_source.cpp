#include "scope/stream_chart_source.h"

#include "decoding/recording_overview.h"

#include <algorithm>
#include <malloc.h>

namespace harvik::scope {
namespace {

// The pyramid lay in many small blocks; once it is gone, the pages they leave go back to the
// system, so that a stored entry read in its place really costs less.
void releaseFreedMemory() {
    ::malloc_trim(0);
}

} // namespace

StreamChartSource::StreamChartSource(const StreamAcqSettings& header,
                                     std::vector<SeriesScale> scales)
    : header_(header), seriesCount_(overviewSeriesCount(header_)), scales_(std::move(scales)),
      building_(std::make_unique<MinMaxOverview>(seriesCount_)) {
    scales_.resize(seriesCount_);
}

StreamChartSource::~StreamChartSource() {
    stopWorker();
}

void StreamChartSource::stopWorker() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

const OverviewReader& StreamChartSource::overview() const {
    if (finished_)
        return *finished_;
    return *building_;
}

Status StreamChartSource::read(std::uint64_t first, std::uint64_t count, std::span<double> out) {
    if (!source_ || first > samples_ || count > samples_ - first ||
        out.size() != std::size_t{seriesCount_} * count)
        return Error::internal("samples outside the stream");
    if (count == 0)
        return {};
    SampleRequest request;
    request.Settings = &header_;
    request.Source = source_.get();
    request.TotalOverride = samples_;
    request.From = static_cast<std::int64_t>(first);
    request.To = static_cast<std::int64_t>(first + count);
    if (Status decoded = DecodeSamples(request, decoded_); !decoded)
        return decoded;
    const unsigned positions = seriesCount_ - 1;
    for (unsigned s = 0; s < positions; ++s) {
        const SeriesScale scale = scales_[s];
        const double* from = decoded_.Values.data() + std::size_t{s} * request.Count;
        double* to = out.data() + std::size_t{s} * count;
        std::transform(from, from + count, to,
                       [scale](double v) { return scale.gain * v + scale.offset; });
    }
    const SeriesScale scale = scales_[positions];
    double* logic = out.data() + std::size_t{positions} * count;
    std::transform(decoded_.LStates.begin(), decoded_.LStates.begin() + count, logic,
                   [scale](std::uint8_t v) { return scale.gain * v + scale.offset; });
    return {};
}

bool StreamChartSource::columns(unsigned series, std::uint64_t first, std::uint64_t last,
                                std::span<MinMax> out) const {
    if (series >= seriesCount_ || !overview().columns(series, first, last, out))
        return false;
    const SeriesScale scale = scales_[series];
    for (MinMax& column : out)
        column = scaledMinMax(column, scale.gain, scale.offset);
    return true;
}

Status StreamChartSource::grow(std::unique_ptr<StreamSource> source, std::uint64_t samples) {
    stopWorker();
    source_ = std::move(source);
    samples_ = samples;
    if (!building_)
        return {};
    return OverviewBuilder(header_, *building_).catchUp(*source_, samples);
}

void StreamChartSource::finish(std::unique_ptr<StreamSource> source,
                               std::unique_ptr<StreamSource> overviewSource, std::uint64_t samples,
                               const OverviewCacheSlot& slot) {
    stopWorker();
    settle();
    source_ = std::move(source);
    overviewSource_ = std::move(overviewSource);
    samples_ = samples;
    header_.RecordedSamples = static_cast<std::uint32_t>(samples);
    if (!building_)
        return; // complete already
    const auto decodable = overviewSamples(header_, *overviewSource_);
    const std::uint64_t total = decodable ? *decodable : 0;
    done_ = building_->samples();
    total_ = total;
    if (slot.cache) {
        if (auto stored = slot.cache->find(slot.identity, seriesCount_, total)) {
            finished_ = std::move(stored);
            building_.reset();
            releaseFreedMemory();
            done_ = total;
            return;
        }
    }
    workerDone_ = false;
    worker_ = std::jthread([this, slot, total](std::stop_token stop) {
        // A failure leaves the overview short: the chart then decodes what it shows.
        const Status built =
            OverviewBuilder(header_, *building_)
                .build(*overviewSource_, stop, [this](std::uint64_t done, std::uint64_t) {
                    done_.store(done, std::memory_order_relaxed);
                });
        if (built && slot.cache && !stop.stop_requested() && building_->samples() == total)
            madeByWorker_ = storeAndMap(*slot.cache, slot.identity, *building_);
        workerDone_.store(true, std::memory_order_release);
    });
}

OverviewBuildProgress StreamChartSource::buildProgress() const {
    return {done_.load(std::memory_order_relaxed), total_.load(std::memory_order_relaxed),
            !workerDone_.load(std::memory_order_acquire)};
}

bool StreamChartSource::settle() {
    if (!worker_.joinable() || !workerDone_.load(std::memory_order_acquire))
        return false;
    worker_.join();
    if (madeByWorker_) {
        finished_ = std::move(madeByWorker_);
        building_.reset();
        releaseFreedMemory();
    }
    return true;
}

bool StreamChartSource::storeOverview(const OverviewCache& cache,
                                      const RecordingIdentity& identity) {
    if (!workerDone_.load(std::memory_order_acquire))
        return false;
    settle();
    if (!building_ || building_->samples() != total_.load())
        return false;
    auto stored = storeAndMap(cache, identity, *building_);
    if (!stored)
        return false;
    finished_ = std::move(stored);
    building_.reset();
    releaseFreedMemory();
    return true;
}

} // namespace harvik::scope
