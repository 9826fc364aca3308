#include "scope/stream_chart_source.h"

#include <algorithm>

namespace harvik::scope {

StreamChartSource::StreamChartSource(const StreamAcqSettings& header,
                                     std::vector<SeriesScale> scales)
    : header_(header), seriesCount_(overviewSeriesCount(header_)), scales_(std::move(scales)),
      overview_(seriesCount_), builder_(header_, overview_) {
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

Status StreamChartSource::read(std::uint64_t first, std::uint64_t count, std::span<double> out) {
    if (!source_ || first > samples_ || count > samples_ - first ||
        out.size() != std::size_t{seriesCount_} * count)
        return Error{"samples outside the stream"};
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
    if (series >= seriesCount_ || !overview_.columns(series, first, last, out))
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
    return builder_.catchUp(*source_, samples);
}

void StreamChartSource::finish(std::unique_ptr<StreamSource> source,
                               std::unique_ptr<StreamSource> overviewSource,
                               std::uint64_t samples) {
    stopWorker();
    source_ = std::move(source);
    overviewSource_ = std::move(overviewSource);
    samples_ = samples;
    header_.RecordedSamples = static_cast<std::uint32_t>(samples);
    worker_ = std::jthread([this](std::stop_token stop) {
        // A failure leaves the overview short: the chart then decodes what it shows.
        (void)builder_.build(*overviewSource_, stop);
    });
}

} // namespace harvik::scope
