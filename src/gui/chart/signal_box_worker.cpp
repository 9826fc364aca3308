/*
 * Prepares one series in view for measurement away from the GUI thread and runs that measurement
 * on a std::jthread. signalBoxSeries captures the sample span, a detached reader and the
 * overview's extremes. SignalBoxWorker::start gives the reader to a thread that computes block
 * statistics and queues the first result back to the owner's thread. A job counter is bumped by
 * every stop, so a queued result that arrives after a later start or stop is discarded.
 */
#include "gui/chart/signal_box_worker.h"

#include <QMetaObject>

namespace harvik::gui::chart {

namespace hc = harvik::chart;

std::optional<SignalBoxSeries> signalBoxSeries(const ChartScene& scene, std::size_t series,
                                               std::uint64_t minimumSamples) {
    hc::SampleSource* source = scene.source();
    if (source == nullptr || series >= scene.series().size())
        return std::nullopt;
    const ChartSeries& s = scene.series()[series];
    const TimeAxis& t = scene.timeAxis();
    const auto span = scene.samplesOf(t.Minimum, t.Maximum, s.TimeShift);
    // The span is inclusive: First = 10 and Last = 19 is 10 samples, which passes minimumSamples =
    // 10 and sets To to 20.
    if (!span || span->Last - span->First + 1 < minimumSamples ||
        s.SourceSeries >= source->seriesCount())
        return std::nullopt;
    auto reader = source->detachedReader();
    if (!reader)
        return std::nullopt;
    SignalBoxSeries out;
    out.Reader = std::move(reader);
    out.Column = s.SourceSeries;
    out.From = span->First;
    out.To = span->Last + 1;
    // A rate of zero or less gives Dt = 0 instead of a division by zero.
    out.Dt = scene.timing().Rate > 0 ? 1 / scene.timing().Rate : 0;
    MinMax extremes{};
    // Extremes stays empty when the source cannot supply the range from its overview.
    if (source->columns(s.SourceSeries, out.From, out.To, {&extremes, 1}))
        out.Extremes = extremes;
    out.Source = source;
    out.Samples = source->samples();
    return out;
}

SignalBoxWorker::SignalBoxWorker(std::function<void(const hc::SignalStats&)> done)
    : done_(std::move(done)) {}

SignalBoxWorker::~SignalBoxWorker() {
    stop();
}

void SignalBoxWorker::stop() {
    // Bumped before joining, so results the old thread has already queued no longer match job_.
    ++job_;
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void SignalBoxWorker::start(std::unique_ptr<hc::SampleSource> reader,
                            hc::SignalStatsRequest request) {
    stop();
    // Taken after stop(), so it equals job_ until the next start or stop.
    const std::uint64_t job = job_;
    thread_ = std::jthread([this, job, reader = std::move(reader),
                            request = std::move(request)](std::stop_token stop) {
        const auto stats = hc::blockSignalStats(
            [&reader](std::uint64_t first, std::uint64_t count, std::span<double> out) {
                return reader->read(first, count, out);
            },
            request, stop);
        // Nothing is sent back when the read fails, there are no statistics, or a stop was
        // requested during the run.
        if (!stats || stats->empty() || stop.stop_requested())
            return;
        // Back on the owner's thread; dropped there when a newer job started meanwhile, and by
        // Qt when the worker is gone.
        QMetaObject::invokeMethod(
            &receiver_,
            [this, job, result = stats->front()] {
                if (job == job_)
                    done_(result);
            },
            Qt::QueuedConnection);
    });
}

} // namespace harvik::gui::chart
