/*
 * Serves a recorder stream to the chart in two ways. Exact ranges are decoded through readScaled,
 * and far views come from a min/max overview. The overview is the in-memory pyramid (building_)
 * until a cache entry replaces it (finished_). A live run calls grow repeatedly; a finished stream
 * calls finish once. That call either takes a cached overview or starts a worker that completes
 * the pyramid. The owner polls buildProgress and calls settle to adopt what the worker stored.
 * Decoded values and overview columns both pass through the per-series gain and offset.
 */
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

// What a decoded range of the stream needs.
struct ScaledStream {
    // References only: the struct lives just for one readScaled call.
    const StreamAcqSettings& header;
    const std::vector<SeriesScale>& scales;
    StreamSource* source;
    std::uint64_t samples;
};

// Samples [first, first + count) of every series, each in its unit (as SampleSource::read).
Status readScaled(const ScaledStream& stream, DecodedSamples& decoded, std::uint64_t first,
                  std::uint64_t count, std::span<double> out) {
    const auto seriesCount = static_cast<unsigned>(stream.scales.size());
    // `first` is checked before `stream.samples - first`, so the subtraction never wraps. `out`
    // must hold exactly series × count values.
    if (stream.source == nullptr || first > stream.samples || count > stream.samples - first ||
        out.size() != std::size_t{seriesCount} * count)
        return Error::internal("samples outside the stream");
    if (count == 0)
        return {};
    SampleRequest request;
    request.Settings = &stream.header;
    request.Source = stream.source;
    request.TotalOverride = stream.samples;
    request.From = static_cast<std::int64_t>(first);
    request.To = static_cast<std::int64_t>(first + count);
    if (Status done = DecodeSamples(request, decoded); !done)
        return done;
    // Every series but the last is a recorded position. These rows come from the decoded values,
    // each at a stride of request.Count, of which only the first `count` entries are used.
    const unsigned positions = seriesCount - 1;
    for (unsigned s = 0; s < positions; ++s) {
        const SeriesScale scale = stream.scales[s];
        const double* from = decoded.Values.data() + std::size_t{s} * request.Count;
        double* to = out.data() + std::size_t{s} * count;
        std::transform(from, from + count, to,
                       [scale](double v) { return scale.gain * v + scale.offset; });
    }
    // The last series is input L, scaled from its decoded states rather than from volts.
    const SeriesScale scale = stream.scales[positions];
    double* logic = out.data() + std::size_t{positions} * count;
    std::transform(decoded.LStates.begin(), decoded.LStates.begin() + count, logic,
                   [scale](std::uint8_t v) { return scale.gain * v + scale.offset; });
    return {};
}

// A finished stream decoded on its own, for another thread.
class Reader final : public chart::SampleSource {
public:
    // Takes copies of the header and scales and owns its stream reader and decode buffer. It
    // therefore shares no mutable state with the source that made it.
    Reader(const StreamAcqSettings& header, std::vector<SeriesScale> scales,
           std::unique_ptr<StreamSource> source, std::uint64_t samples)
        : header_(header), scales_(std::move(scales)), source_(std::move(source)),
          samples_(samples) {}
    unsigned seriesCount() const override { return static_cast<unsigned>(scales_.size()); }
    std::uint64_t samples() const override { return samples_; }
    Status read(std::uint64_t first, std::uint64_t count, std::span<double> out) override {
        return readScaled({header_, scales_, source_.get(), samples_}, decoded_, first, count, out);
    }

private:
    StreamAcqSettings header_;
    std::vector<SeriesScale> scales_;
    std::unique_ptr<StreamSource> source_;
    std::uint64_t samples_;
    DecodedSamples decoded_;
};

} // namespace

StreamChartSource::StreamChartSource(const StreamAcqSettings& header,
                                     std::vector<SeriesScale> scales)
    : header_(header), seriesCount_(overviewSeriesCount(header_)), scales_(std::move(scales)),
      building_(std::make_unique<MinMaxOverview>(seriesCount_)) {
    // Pads missing scales with gain 1, offset 0 and drops any beyond the overview's series count.
    // This is why columns can index scales_ by any series below seriesCount_.
    scales_.resize(seriesCount_);
}

StreamChartSource::~StreamChartSource() {
    // The worker captures `this` and uses header_, building_ and overviewSource_, so it must be
    // joined before those members are destroyed.
    stopWorker();
}

void StreamChartSource::stopWorker() {
    // Asking it to stop first lets the build end early instead of running to completion before the
    // join.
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
    return readScaled({header_, scales_, source_.get(), samples_}, decoded_, first, count, out);
}

std::unique_ptr<chart::SampleSource> StreamChartSource::detachedReader() const {
    // Only finish with a factory sets readers_, and grow clears it. A live stream therefore has no
    // detached reader.
    if (!readers_)
        return nullptr;
    return std::make_unique<Reader>(header_, scales_, readers_(), samples_);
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
    // No worker may touch building_ while catchUp extends it.
    stopWorker();
    readers_ = {};
    source_ = std::move(source);
    samples_ = samples;
    // Once a stored entry has replaced the pyramid there is nothing left to extend.
    if (!building_)
        return {};
    return OverviewBuilder(header_, *building_).catchUp(*source_, samples);
}

void StreamChartSource::finish(std::unique_ptr<StreamSource> source,
                               std::unique_ptr<StreamSource> overviewSource, std::uint64_t samples,
                               const OverviewCacheSlot& slot, StreamReaderFactory readers) {
    stopWorker();
    settle();
    readers_ = std::move(readers);
    source_ = std::move(source);
    overviewSource_ = std::move(overviewSource);
    samples_ = samples;
    // The header is told the final count before the overview builders read it.
    header_.RecordedSamples = static_cast<std::uint32_t>(samples);
    if (!building_)
        return; // complete already
    const auto decodable = overviewSamples(header_, *overviewSource_);
    // A stream whose decodable length cannot be determined gets a total of 0.
    const std::uint64_t total = decodable ? *decodable : 0;
    // Progress starts from what the live run already put into the pyramid.
    done_ = building_->samples();
    total_ = total;
    if (slot.cache) {
        // On a hit the pyramid is discarded at once and progress reports complete without starting
        // any worker.
        if (auto stored = slot.cache->find(slot.identity, seriesCount_, total)) {
            finished_ = std::move(stored);
            building_.reset();
            releaseFreedMemory();
            done_ = total;
            return;
        }
    }
    // Set before the thread starts, so buildProgress reports a build from the first call.
    workerDone_ = false;
    worker_ = std::jthread([this, slot, total](std::stop_token stop) {
        // A failure leaves the overview short: the chart then decodes what it shows.
        const Status built =
            OverviewBuilder(header_, *building_)
                .build(*overviewSource_, stop, [this](std::uint64_t done, std::uint64_t) {
                    done_.store(done, std::memory_order_relaxed);
                });
        // A cache entry is written only for a successful, unstopped and complete build. A short
        // pyramid stays in memory.
        if (built && slot.cache && !stop.stop_requested() && building_->samples() == total)
            madeByWorker_ = storeAndMap(*slot.cache, slot.identity, *building_);
        // The release store pairs with the acquire loads in settle, storeOverview and
        // buildProgress. A thread that sees the flag set therefore also sees madeByWorker_.
        workerDone_.store(true, std::memory_order_release);
    });
}

OverviewBuildProgress StreamChartSource::buildProgress() const {
    // The counters are only for display, so relaxed loads suffice. The flag needs acquire.
    return {done_.load(std::memory_order_relaxed), total_.load(std::memory_order_relaxed),
            !workerDone_.load(std::memory_order_acquire)};
}

bool StreamChartSource::settle() {
    // Returns false without blocking while no worker exists or it still runs. Otherwise the join
    // is immediate.
    if (!worker_.joinable() || !workerDone_.load(std::memory_order_acquire))
        return false;
    worker_.join();
    // Without a stored entry the pyramid the worker completed stays in use.
    if (madeByWorker_) {
        finished_ = std::move(madeByWorker_);
        building_.reset();
        releaseFreedMemory();
    }
    return true;
}

bool StreamChartSource::storeOverview(const OverviewCache& cache,
                                      const RecordingIdentity& identity) {
    // Refuses while a worker still writes the pyramid.
    if (!workerDone_.load(std::memory_order_acquire))
        return false;
    settle();
    // Also false once a stored entry has already replaced the pyramid.
    if (!building_ || building_->samples() != total_.load())
        return false;
    auto stored = storeAndMap(cache, identity, *building_);
    // On a failed store the pyramid stays in use.
    if (!stored)
        return false;
    finished_ = std::move(stored);
    building_.reset();
    releaseFreedMemory();
    return true;
}

} // namespace harvik::scope
