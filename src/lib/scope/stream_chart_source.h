#pragma once
// A recorder stream as the chart's sample source: decoded ranges for close views and the
// min/max overview for far ones, each series in its channel's unit. The stream may still grow
// (a live run) or be a finished recording whose overview comes from the overview cache or is
// built on a worker thread.
//
// Threads: every member is called on one thread (the chart's), except buildProgress(), which
// any thread may call. The worker never calls back: the owner polls buildProgress() and calls
// settle() once the build is done.

#include "chart/sample_source.h"
#include "decoding/decode_samples.h"
#include "decoding/minmax_overview.h"
#include "decoding/overview_builder.h"
#include "decoding/overview_cache.h"
#include "decoding/stream_source.h"
#include "recordings/stream_acq_settings.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace harvik::scope {

// A series shown as gain x volts + offset (a sensor's line, inversion as a negative gain).
struct SeriesScale {
    double gain = 1;
    double offset = 0;
};

// Makes another reader of a finished stream's bytes that any thread may use.
using StreamReaderFactory = std::function<std::unique_ptr<StreamSource>()>;

// Where a finished stream's overview is kept between opens: the cache and the identity of the
// recording file the stream belongs to.
struct OverviewCacheSlot {
    const OverviewCache* cache = nullptr;
    RecordingIdentity identity;
};

// How far the overview of a finished stream has come.
struct OverviewBuildProgress {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool building = false; // a worker still builds it (settle() is due once it is not)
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
    // For a finished stream given a reader factory: a decoder of its own over a new reader.
    std::unique_ptr<chart::SampleSource> detachedReader() const override;

    // Live run: the stream now holds `samples` (its bytes readable through `source`); the
    // overview takes what later data cannot change.
    [[nodiscard]] Status grow(std::unique_ptr<StreamSource> source, std::uint64_t samples);
    // A finished stream of `samples`: decoded ranges come from `source`. The overview is the
    // cache entry when the slot names one that holds it; otherwise it is completed on a worker
    // thread from `overviewSource` (a second reader of the same bytes) and, with a slot, stored.
    // With `readers`, the stream has detached readers.
    void finish(std::unique_ptr<StreamSource> source, std::unique_ptr<StreamSource> overviewSource,
                std::uint64_t samples, const OverviewCacheSlot& slot = {},
                StreamReaderFactory readers = {});

    // Any thread.
    OverviewBuildProgress buildProgress() const;
    // Once the worker is done: takes over what it made (the stored entry in place of the
    // pyramid in memory). True when the overview changed.
    bool settle();
    // Stores the complete overview as the entry of a recording file the stream was saved to,
    // and reads it from there afterwards; false when the overview is not complete yet.
    bool storeOverview(const OverviewCache& cache, const RecordingIdentity& identity);

private:
    void stopWorker();
    const OverviewReader& overview() const;

    StreamAcqSettings header_;
    unsigned seriesCount_;
    std::vector<SeriesScale> scales_;
    std::unique_ptr<StreamSource> source_;
    std::unique_ptr<StreamSource> overviewSource_;
    StreamReaderFactory readers_; // finished streams only
    std::uint64_t samples_ = 0;
    // The pyramid in memory while it grows, or what replaced it (a stored entry).
    std::unique_ptr<MinMaxOverview> building_;
    std::unique_ptr<OverviewReader> finished_;
    std::unique_ptr<OverviewReader> madeByWorker_; // handed over by settle()
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> total_{0};
    std::atomic<bool> workerDone_{true};
    DecodedSamples decoded_;
    std::jthread worker_;
};

} // namespace harvik::scope
