/*
 * Adapts the acquisition classes to the run-control interface, with one sweep capture and one
 * stream recorder per device session; bindTo rebuilds them when the attached session changes.
 * Starts and stops go straight to those workers. Their results arrive on worker threads and are
 * posted back as queued calls, which wait for the worker before running the handler. A missing
 * device or a capture that did not start is posted as a completion too, so the caller hears back
 * even when nothing ran.
 */
#include "gui/scope/scope_engine.h"

#include "acquisition/end_messages.h"
#include "device/device_session.h"

#include <QMetaObject>
#include <QThread>

namespace harvik::gui {
namespace {

constexpr int kPrepareResetMs = 10;

} // namespace

ScopeEngine::ScopeEngine(SessionGetter session, Handlers handlers, QObject* parent)
    : QObject(parent), session_(std::move(session)), handlers_(std::move(handlers)) {}

// Both workers are stopped before their unique_ptrs destroy them; the recorder is also waited for.
ScopeEngine::~ScopeEngine() {
    if (capture_)
        capture_->stop();
    if (recorder_) {
        recorder_->stop();
        recorder_->wait();
    }
}

// A session whose link is not attached counts as none.
device::DeviceSession* ScopeEngine::attachedSession() const {
    device::DeviceSession* session = session_ ? session_() : nullptr;
    return session && session->link().attached() ? session : nullptr;
}

// Rebinding to the same session keeps the workers. A different session first stops the old
// workers, which were built on the old session's link.
void ScopeEngine::bindTo(device::DeviceSession& session) {
    if (boundSession_ == &session)
        return;
    if (capture_)
        capture_->stop();
    if (recorder_) {
        recorder_->stop();
        recorder_->wait();
    }
    capture_ = std::make_unique<acquisition::SweepCapture>(session.link());
    recorder_ = std::make_unique<acquisition::StreamRecorder>(session.link());
    boundSession_ = &session;
}

bool ScopeEngine::busy() const {
    return capture_ && capture_->running();
}

bool ScopeEngine::streamActive() const {
    return recorder_ && recorder_->running();
}

// Resets the link for kPrepareResetMs and blocks this thread for as long, so the reset has passed
// before calibration is read.
void ScopeEngine::prepareDevice() {
    device::DeviceSession* session = attachedSession();
    if (!session)
        return;
    session->link().reset(kPrepareResetMs);
    QThread::msleep(kPrepareResetMs);
    // In service test mode the calibration is read every time; otherwise only while the session
    // has none.
    if (rereadCalibration_ || session->calibrationMissing())
        session->readCalibration();
}

void ScopeEngine::oscStart(const OscAcqSettings& settings, bool pulseDetector) {
    device::DeviceSession* session = attachedSession();
    if (!session) {
        // No device: the run ends as a sweep that could not be read.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Queued, so the handler runs after oscStart has returned, just as it does for a
                // real capture.
                handlers_.sweepCompleted({true, {}});
            },
            Qt::QueuedConnection);
        return;
    }
    bindTo(*session);
    OscAcqSettings corrected = settings;
    const bool started = capture_->startScope(
        corrected, session->calibration(), pulseDetector, [this](acquisition::SweepResult r) {
            // Runs on the capture's thread; the completion is moved into the queued call and
            // delivered by value.
            scope::SweepCompletion completion{!r.status, std::move(r.sweep)};
            QMetaObject::invokeMethod(
                this,
                [this, completion = std::move(completion)] {
                    // Waits for the capture's thread to end before the handler, which may start
                    // the next run, is called.
                    if (capture_)
                        capture_->wait();
                    handlers_.sweepCompleted(completion);
                },
                Qt::QueuedConnection);
        });
    if (!started)
        QMetaObject::invokeMethod(
            this,
            [this] {
                handlers_.sweepCompleted({true, {}});
            },
            Qt::QueuedConnection);
}

std::int64_t ScopeEngine::expectedMs() const {
    return capture_ ? capture_->expectedMs() : 0;
}

void ScopeEngine::oscStop() {
    if (capture_)
        capture_->stop();
}

std::uint32_t ScopeEngine::streamStart(const StreamAcqSettings& settings,
                                       const std::filesystem::path& file, bool pulseDetector) {
    device::DeviceSession* session = attachedSession();
    // Without a device no recorder starts, and the caller gets the no-device code.
    if (!session)
        return static_cast<std::uint32_t>(acquisition::kStreamNoDevice);
    bindTo(*session);
    // Waits for any earlier run to end before its settings are replaced and the recorder restarts.
    recorder_->wait();
    // Kept so that streamSettings() reports the header of this run.
    streamSettings_ = settings;
    acquisition::StreamCallbacks callbacks;
    callbacks.redraw = [this](std::uint64_t bytes, std::uint64_t samples) {
        QMetaObject::invokeMethod(
            this, [this, bytes, samples] { handlers_.streamData(bytes, samples); },
            Qt::QueuedConnection);
    };
    callbacks.ended = [this](const acquisition::StreamSummary& summary) {
        // Each result code is cast to uint32 for the run control; the recorded sample count comes
        // from the summary's settings.
        scope::StreamEnd end{summary.settings, static_cast<std::uint32_t>(summary.readError),
                             static_cast<std::uint32_t>(summary.writeError),
                             static_cast<std::uint32_t>(summary.streamResult),
                             summary.settings.RecordedSamples};
        QMetaObject::invokeMethod(
            this,
            [this, end] {
                if (recorder_)
                    recorder_->wait();
                handlers_.streamEnded(end);
            },
            Qt::QueuedConnection);
    };
    const int result = recorder_->start(streamSettings_, session->calibration(), file,
                                        pulseDetector, std::move(callbacks));
    return static_cast<std::uint32_t>(result);
}

void ScopeEngine::streamStop() {
    if (recorder_)
        recorder_->stop();
}

// Lets the recorder send its next redraw once the user interface has drawn the last one.
void ScopeEngine::redrawDone() {
    if (recorder_)
        recorder_->redrawDone();
}

} // namespace harvik::gui
