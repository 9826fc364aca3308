#pragma once
// The acquisition engine as the oscilloscope's run control sees it. Sweep captures and recorder
// runs work on their own threads; their completions come back to the user-interface thread as
// queued calls, in the order the engine made them.

#include "acquisition/stream_recorder.h"
#include "acquisition/sweep_capture.h"
#include "scope/run_control.h"

#include <QObject>

#include <functional>
#include <memory>

namespace harvik::device {
class DeviceSession;
}

namespace harvik::gui {

class ScopeEngine : public QObject, public scope::RunEngine {
    Q_OBJECT
public:
    // The session of the attached device (null while there is none).
    using SessionGetter = std::function<device::DeviceSession*()>;

    struct Handlers {
        std::function<void(const scope::SweepCompletion&)> sweepCompleted;
        // A redraw of the stream: bytes and samples received so far.
        std::function<void(std::uint64_t bytes, std::uint64_t samples)> streamData;
        std::function<void(const scope::StreamEnd&)> streamEnded;
    };

    // The service test mode reads the calibration block again before every run; otherwise it is
    // read only while it is missing.
    void setRereadCalibration(bool reread) { rereadCalibration_ = reread; }

    ScopeEngine(SessionGetter session, Handlers handlers, QObject* parent = nullptr);
    ~ScopeEngine() override;

    bool busy() const override;
    bool streamActive() const override;
    void prepareDevice() override;
    void oscStart(const OscAcqSettings& settings, bool pulseDetector) override;
    std::int64_t expectedMs() const override;
    void oscStop() override;
    std::uint32_t streamStart(const StreamAcqSettings& settings, const std::filesystem::path& file,
                              bool pulseDetector) override;
    void streamStop() override;

    // The recorder of the running (or last) stream; its file is readable while it grows.
    acquisition::StreamRecorder* recorder() { return recorder_.get(); }
    // The stream header of the run in progress.
    const StreamAcqSettings& streamSettings() const { return streamSettings_; }
    // The redraw was drawn: the next may come.
    void redrawDone();

private:
    bool rereadCalibration_ = false;
    device::DeviceSession* attachedSession() const;
    void bindTo(device::DeviceSession& session);

    SessionGetter session_;
    Handlers handlers_;
    device::DeviceSession* boundSession_ = nullptr;
    std::unique_ptr<acquisition::SweepCapture> capture_;
    std::unique_ptr<acquisition::StreamRecorder> recorder_;
    StreamAcqSettings streamSettings_;
};

} // namespace harvik::gui
