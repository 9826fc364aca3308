#pragma once
// A recorder stream as the chart's sample source: decoded ranges for close views and the
// min/max overview for far ones, each series in its channel's unit. The stream may still grow
// (a live run) or be a finished recording whose overview is built on a worker thread.

#include "chart/sample_source.h"
#include "decoding/decode_samples.h"
#include "decoding/minmax_overview.h"
#include "decoding/overview_builder.h"
#include "decoding/stream_source.h"
#include "recordings/stream_acq_settings.h"

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace harvik::scope {

// A series shown as gain x volts + offset (a sensor's line, inversion as a negative gain).
struct SeriesScale {
    double gain = 1;
    double offset = 0;
};

class StreamChartSource final : public chart::SampleSource {
public:
    // scales: one per series (the recorded positions, then input L); missing ones are 1, 0.
    StreamChartSource(const StreamAcqSettings& header, std::vector<SeriesScale> scales);
    ~StreamChartSource() override;
    StreamChartSource(const StreamChartSource&) = delete;
    StreamChartSource& operator=(const StreamChartSource&) = delete;

    unsigned seriesCount() const override { return seriesCount_; }
    std::uint64_t samples() const override { return samples_; }
    [[nodiscard]] Status read(std::uint64_t first, std::uint64_t count,
                              std::span<double> out) override;
    bool columns(unsigned series, std::uint64_t first, std::uint64_t last,
                 std::span<MinMax> out) const override;

    // Live run: the stream now holds `samples` (its bytes readable through `source`); the
    // overview takes what later data cannot change.
    [[nodiscard]] Status grow(std::unique_ptr<StreamSource> source, std::uint64_t samples);
    // A finished stream of `samples`: decoded ranges come from `source`, and the overview is
    // completed on a worker thread from `overviewSource` (a second reader of the same bytes).
    void finish(std::unique_ptr<StreamSource> source, std::unique_ptr<StreamSource> overviewSource,
                std::uint64_t samples);

private:
    void stopWorker();

    StreamAcqSettings header_;
    unsigned seriesCount_;
    std::vector<SeriesScale> scales_;
    std::unique_ptr<StreamSource> source_;
    std::unique_ptr<StreamSource> overviewSource_;
    std::uint64_t samples_ = 0;
    MinMaxOverview overview_;
    OverviewBuilder builder_;
    DecodedSamples decoded_;
    std::jthread worker_;
};

} // namespace harvik::scope
