#include "gui/scope/lfc_runner.h"

#include "acquisition/sweep_capture.h"
#include "device/device_session.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace harvik::gui {
namespace {

constexpr int kSettleMs = 100;            // after the range code was sent
constexpr int kRepeatMs = 1000;           // before the repetition of a pass's first capture
constexpr int kResetPauseMs = 1000;       // after the device reset that ends a set-up
constexpr int kPollMs = 10;               // events are processed at least this often while waiting
constexpr unsigned kLogicRangeShift = 24; // input L's byte of the range word
constexpr std::uint32_t kLogicRangeMask = 0xFFu << kLogicRangeShift;

// The 16-bit big-endian codes of a probe capture (bit 0 is the logic level) in volts.
std::vector<double> probeVolts(const std::vector<std::uint8_t>& bytes,
                               const device::ProbeAcqSettings& settings) {
    std::vector<double> volts(bytes.size() / 2);
    for (std::size_t i = 0; i < volts.size(); ++i) {
        const unsigned code = ((unsigned{bytes[2 * i]} << 8) | bytes[2 * i + 1]) & 0xFFFEu;
        volts[i] = code * settings.Gain + settings.Offset;
    }
    return volts;
}

// Captures of input L through the progress window. Every wait keeps the window responsive and
// ends early when "Отмена" is pressed; a cancelled or failed capture ends the search.
class ProbeMeasurer final : public scope::LfcMeasurer {
public:
    ProbeMeasurer(device::DeviceSession& session, QProgressDialog& progress)
        : session_(session), capture_(session.link()), progress_(progress) {}

    std::optional<std::vector<double>> measure(int range, int polarity, bool firstOfPass) override {
        auto volts = captureOnce(range, polarity);
        if (volts && firstOfPass) {
            if (!pause(kRepeatMs))
                return std::nullopt;
            volts = captureOnce(range, polarity);
        }
        return volts;
    }

    // Waits ms milliseconds; false when the user cancelled.
    bool pause(int ms) {
        const QDeadlineTimer deadline(ms);
        return waitFor([&deadline] { return deadline.hasExpired(); });
    }

private:
    bool waitFor(const std::function<bool()>& finished) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (finished() || progress_.wasCanceled())
                loop.quit();
        });
        poll.start(kPollMs);
        if (!finished() && !progress_.wasCanceled())
            loop.exec();
        return !progress_.wasCanceled();
    }

    std::optional<std::vector<double>> captureOnce(int range, int polarity) {
        device::DeviceLink& link = session_.link();
        const std::uint32_t word = (link.stateCache().rangeWord() & ~kLogicRangeMask) |
                                   (static_cast<std::uint32_t>(range) << kLogicRangeShift);
        if (!link.setRanges(word) || !pause(kSettleMs))
            return std::nullopt;
        device::ProbeAcqSettings settings;
        settings.Range = static_cast<std::uint8_t>(range);
        settings.PulseDetector = true;
        settings.Rate = scope::kLfcRate;
        settings.Count = scope::kLfcSamples;
        // Bit 0 of the level is the input's polarity flag.
        settings.Level = static_cast<std::uint16_t>(polarity != 0 ? 1 : 0);
        // Written by the worker, read once it has been joined.
        std::optional<acquisition::ProbeResult> result;
        if (!capture_.startProbe(settings, session_.calibration(),
                                 [&result](acquisition::ProbeResult r) { result = std::move(r); }))
            return std::nullopt;
        if (!waitFor([this] { return !capture_.running(); })) {
            capture_.stop();
            return std::nullopt;
        }
        capture_.wait();
        if (!result || !result->status)
            return std::nullopt;
        progress_.setValue(std::min(progress_.value() + 1, progress_.maximum()));
        return probeVolts(result->samples, result->settings);
    }

    device::DeviceSession& session_;
    acquisition::SweepCapture capture_;
    QProgressDialog& progress_;
};

} // namespace

bool runFirstCylinderMarkSetup(QWidget* parent, scope::ChannelSetup& channels,
                               device::DeviceSession* session, app::NotificationBus& bus,
                               const scope::LfcOptions& options) {
    if (!session || !session->link().attached())
        return false;
    const device::DeviceCapabilities& capabilities = session->capabilities();
    bus.broadcast(app::Notification::ProgressStarted);
    bool applied = false;
    {
        // Owned by the top-level window: the panel itself is disabled while the set-up runs.
        QProgressDialog progress(
            QString::fromUtf8(scope::kLfcProgressCaption), QString::fromUtf8(kLfcCancelText), 0,
            scope::lfcProgressSteps(capabilities), parent ? parent->window() : nullptr);
        progress.setWindowModality(Qt::WindowModal);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        progress.setMinimumDuration(0);
        progress.setValue(0);
        ProbeMeasurer measurer(*session, progress);
        const std::optional<scope::LfcResult> result =
            scope::runLfcSetup(measurer, capabilities, options);
        bool keep = result.has_value();
        if (keep && result->resetDevice) {
            session->link().reset(0);
            keep = measurer.pause(kResetPauseMs);
        }
        if (keep)
            scope::applyLfcResult(channels, *result);
        applied = keep;
    }
    bus.broadcast(app::Notification::ProgressEnded);
    return applied;
}

} // namespace harvik::gui
