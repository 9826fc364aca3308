#pragma once
// The signal box's parameters of a long series computed on a worker thread, so that painting
// never waits for them: one job at a time, a new job stops the one running, and only the latest
// job's result comes back, on the GUI thread.

#include "chart/sample_source.h"
#include "chart/signal_stats.h"
#include "gui/chart/chart_scene.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace harvik::gui::chart {

// A series in view as the worker measures it.
struct SignalBoxSeries {
    std::unique_ptr<harvik::chart::SampleSource> Reader; // a detached reader
    unsigned Column = 0;                                 // the series among the reader's
    std::uint64_t From = 0;                              // samples [From, To)
    std::uint64_t To = 0;
    double Dt = 0; // seconds between samples
    // The extremes from the source's min/max overview, when it has one for the range.
    std::optional<MinMax> Extremes;
    // What the series in view is: the source read and its length.
    const void* Source = nullptr;
    std::uint64_t Samples = 0;
};

// Series `series` of the scene over its time view, with a detached reader; nothing when the
// source has no detached reader or fewer than `minimumSamples` samples of the series are in
// view (those are quickly measured in place).
std::optional<SignalBoxSeries> signalBoxSeries(const ChartScene& scene, std::size_t series,
                                               std::uint64_t minimumSamples = 1);

class SignalBoxWorker {
public:
    // `done` gets each result of the latest job, on the thread that owns the worker.
    explicit SignalBoxWorker(std::function<void(const harvik::chart::SignalStats&)> done);
    ~SignalBoxWorker();
    SignalBoxWorker(const SignalBoxWorker&) = delete;
    SignalBoxWorker& operator=(const SignalBoxWorker&) = delete;

    // Stops the running job and measures column request.Wanted[0] of `reader`.
    void start(std::unique_ptr<harvik::chart::SampleSource> reader,
               harvik::chart::SignalStatsRequest request);
    // Stops the running job (its result is dropped).
    void stop();

private:
    QObject receiver_; // on the owner's thread; results are queued to it
    std::function<void(const harvik::chart::SignalStats&)> done_;
    std::uint64_t job_ = 0; // the latest job, owner's thread only
    std::jthread thread_;   // last: joined before the receiver goes
};

} // namespace harvik::gui::chart
