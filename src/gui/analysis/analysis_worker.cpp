/*
 * Runs a work function on a std::jthread and keeps the calling thread in a local event loop until
 * the work returns. The worker publishes progress and completion through atomics in a shared
 * block. A 50 ms timer on the GUI thread reads them and moves the optional modal dialog along a
 * 0…1000 scale. It also turns the dialog's cancel into a stop request on the worker's token, and
 * quits the loop once the work has finished.
 */
#include "gui/analysis/analysis_worker.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace harvik::gui {
namespace {

constexpr int kRefreshMs = 50;
constexpr int kSteps = 1000;

// Written by the worker and polled by the timer; held through a shared_ptr so the worker lambda
// and this function both own it.
struct Shared {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> finished{false};
};

} // namespace

bool runAnalysisWork(QWidget* parent, bool withDialog, const ProgressTexts& texts,
                     AnalysisWork work) {
    auto shared = std::make_shared<Shared>();
    std::unique_ptr<QProgressDialog> dialog;
    if (withDialog) {
        dialog = std::make_unique<QProgressDialog>(texts.label, texts.stop, 0, kSteps, parent);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setValue(0);
    }
    std::jthread worker([shared, work = std::move(work)](std::stop_token stop) {
        work(stop, [shared](std::uint64_t done, std::uint64_t total) {
            shared->done.store(done, std::memory_order_relaxed);
            shared->total.store(total, std::memory_order_relaxed);
        });
        // Set only after work returns, whether it ran to the end or left early on its stop token.
        shared->finished.store(true);
    });
    QEventLoop loop;
    QTimer timer;
    bool stopped = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (dialog) {
            if (dialog->wasCanceled() && !stopped) {
                stopped = true;
                worker.request_stop();
            }
            const std::uint64_t total = shared->total.load(std::memory_order_relaxed);
            // total stays 0 until the work reports, so a work that never reports leaves the bar at
            // 0; done 250 of total 1000 gives step 250 of 1000.
            if (total > 0)
                dialog->setValue(static_cast<int>(
                    std::min<std::uint64_t>(kSteps, shared->done.load() * kSteps / total)));
        }
        if (shared->finished.load())
            loop.quit();
    });
    timer.start(kRefreshMs);
    // If the work already ended, exec is skipped; without a dialog, user input is held back while
    // the loop runs.
    if (!shared->finished.load())
        loop.exec(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // Waits for the worker even after a stop request; the result is false whenever cancel was
    // seen, even if the work then finished.
    worker.join();
    return !stopped;
}

} // namespace harvik::gui
