/*
 * Runs the pre-run checks and collects their lines into a Validation: LineSink appends each error
 * or warning, and any error clears mayStart. validate picks its channel and sync checks by whether
 * the run is live or a once-run, then checks the sample rate, the firing order and, for DIS
 * ignition, the polarities and the two sensors. syncInputUsed separately answers whether the sync
 * input takes part.
 */
#include "analysis/validation.h"

namespace harvik::analysis {
namespace {

class LineSink {
public:
    explicit LineSink(Validation& out) : out_(out) {}
    // An error both records its line and forbids the start; a warning only adds a line, so a run
    // with warnings alone may still start.
    void error(std::string_view text) {
        out_.lines.push_back({LineClass::Error, std::string(text)});
        out_.mayStart = false;
    }
    void warning(std::string_view text) {
        out_.lines.push_back({LineClass::Warning, std::string(text)});
    }

private:
    Validation& out_;
};

// Outside two-channel mode only the negative channel must be on; with TwoChannels both must be.
bool channelsOn(const SecControlPrm& prm, const ValidationInput& input) {
    return input.negativeOn && (!prm.TwoChannels || input.positiveOn);
}

// Some position of the first half fires with the same polarity as its partner a half-cycle on.
bool disPolarityClash(const SecControlPrm& prm) {
    // Position i is compared with i + half; e.g. six cylinders compare 0 with 3, 1 with 4 and 2
    // with 5, while an odd count such as five leaves the last position unpaired.
    const int half = prm.CylinderCount / 2;
    for (int i = 0; i < half; ++i) {
        if (prm.Polarity[i] == prm.Polarity[i + half])
            return true;
    }
    return false;
}

} // namespace

bool syncInputUsed(const SecControlPrm& prm, const SecOptions& options, bool syncUsable) {
    // True only in general mode, and there either when the input is usable or when
    // options.CalcWithLfc is set.
    return prm.Mode == SecMode::General && (syncUsable || options.CalcWithLfc);
}

Validation validate(const SecControlPrm& prm, const SecOptions& options,
                    const ValidationInput& input) {
    Validation out;
    LineSink sink(out);
    // The sync checks below concern only general mode with an unusable sync input.
    const bool syncMatters = prm.Mode == SecMode::General && !input.syncUsable;
    if (!input.liveRun) {
        if (!input.recorderRecording)
            sink.error(text::kUnsupportedMode);
        if (!channelsOn(prm, input))
            sink.error(text::kChannelsOff);
        if (syncMatters && !options.CalcWithLfc)
            sink.warning(text::kWithoutSync);
        // Example: at 125000 Hz a once-run needs at least 0.96 * 125000 = 120000 samples.
        if (static_cast<double>(input.samples) < kShortestSeconds * input.rate)
            sink.error(text::kNotEnoughData);
    } else {
        // In a live run, asking for the sync calculation without a usable sync input is refused
        // with the channels-off error rather than warned.
        if (!channelsOn(prm, input) || (syncMatters && options.CalcWithLfc))
            sink.error(text::kChannelsOff);
        else if (syncMatters)
            sink.warning(text::kWithoutSync);
    }
    // The stricter threshold is tested first: below 55000 Hz refuses the run, from 55000 up to
    // below 120000 Hz only warns.
    if (input.rate < kRefusedBelowHz)
        sink.error(text::kRateTooLow);
    else if (input.rate < kWarnedBelowHz)
        sink.warning(text::kRateLow);
    if (!input.orderValid)
        sink.error(text::kBadOrder);
    if (prm.IgnitionType == IgnitionKind::Dis) {
        // The polarity pairs are checked only when the firing order parsed.
        if (input.orderValid && disPolarityClash(prm))
            sink.warning(text::kDisPolarity);
        if (prm.TwoChannels && input.negativeSensorName != input.positiveSensorName) {
            const std::string message =
                differentSensorsMessage(input.negativeCaption, input.positiveCaption);
            // Different sensor names with the same kind only warn; a different kind refuses the
            // run.
            if (input.negativeSensorKind != input.positiveSensorKind)
                sink.error(message);
            else
                sink.warning(message);
        }
    }
    return out;
}

} // namespace harvik::analysis
