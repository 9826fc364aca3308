#pragma once
// One analysis run over the secondary voltage, fed sample by sample in blocks of any size:
// preprocessing, the running windows, threshold learning, the detectors, sequencing into
// events, first-cylinder pulses, cylinder assignment, cycles and the contiguous mode's
// switching. The results do not depend on how the samples are split into blocks.

#include "analysis/contiguous_switch.h"
#include "analysis/cycle_builder.h"
#include "analysis/feature_detector.h"
#include "analysis/messages.h"
#include "analysis/notch_filter.h"
#include "analysis/sample_ring.h"
#include "analysis/sequencer.h"
#include "analysis/sync_detector.h"
#include "analysis/threshold_learner.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace harvik::analysis {

// Everything a run is set up from; frozen for the run.
struct AnalysisSetup {
    SecControlPrm prm;
    SecOptions options;
    double fs = 0;
    bool syncUsable = true; // input L is recorded and can be the first-cylinder mark
    bool lAnalogue = false; // input L carries 8-bit analogue codes
    IdleSpeed idle;         // the car's idle speed, or 800 +- 200
    bool inverted = false;  // the used channels are negated (after an automatic inversion)
};

enum class FeedOutcome { Continue, Restart };

class SparkAnalysis {
public:
    explicit SparkAnalysis(const AnalysisSetup& setup);

    // The next samples of the negative channel, the positive channel (TwoChannels only; empty
    // otherwise) and input L (empty when the sync input is not used); all of one length.
    // Restart: the polarity was judged inverted; the run must start again, inverted.
    FeedOutcome feed(std::span<const double> negative, std::span<const double> positive,
                     std::span<const std::uint8_t> sync);
    // No more samples: sequences still waiting for a first-cylinder pulse are laid out.
    void finish();

    std::int64_t samples() const { return ring_.size(); }
    bool learnt() const { return !learner_; }
    const Thresholds& thresholds() const { return detector_.thresholds(); }
    double period() const { return sequencer_.period(); }
    const std::vector<SecEvent>& events() const { return events_; }
    const std::vector<SecCycle>& cycles() const { return builder_.cycles(); }
    const std::vector<CylinderSwitch>& switches() const { return switches_; }
    const ResultLines& lines() const { return lines_; }
    bool contiguousPanelShown() const { return contiguous_ && contiguous_->panelShown(); }
    // The cylinder the sensor is on now (single-cylinder and contiguous modes).
    int currentCylinder() const { return setup_.prm.Order[builder_.currentPosition()]; }

private:
    // The window sums at sample i: added up afresh at the first sample and every
    // kReprimeSamples (so rounding cannot build up), else moved on by one sample.
    void slideWindows(std::int64_t i);
    FeedOutcome examine(std::int64_t i);
    void afterEvents(std::int64_t i);
    void prune();

    AnalysisSetup setup_;
    WindowLengths w_;
    double sign_;
    NotchFilter negativeFilter_, positiveFilter_;
    SampleRing ring_;
    std::unique_ptr<ThresholdLearner> learner_; // null once the thresholds are learnt
    FeatureStore store_;
    Thresholds thresholds_;
    FeatureDetector detector_;
    std::vector<SecEvent> events_;
    ResultLines lines_;
    Sequencer sequencer_;
    std::optional<SyncDetector> sync_;
    CycleBuilder builder_;
    std::optional<ContiguousSwitch> contiguous_;
    std::vector<CylinderSwitch> switches_;
    std::size_t eventsSeen_ = 0;
    struct WindowSums {
        double before = 0, after = 0;           // x over N1 ending at i, N1 after i
        double shortBefore = 0, shortAfter = 0; // the same over N2
        double centred = 0;                     // y over N3 centred on i
    } sums_;
    double inverseN1_, inverseN2_, inverseN3_;
};

} // namespace harvik::analysis
