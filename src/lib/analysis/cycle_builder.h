#pragma once
// Cylinder assignment and cycle building: each tracked sequence is laid out in the firing
// order from the first-cylinder pulse chosen for it (or from its first event without a sync
// input), and complete engine cycles get their speed and display windows.

#include "analysis/events.h"
#include "analysis/sync_detector.h"
#include "analysis/window_lengths.h"

#include <optional>
#include <span>
#include <vector>

namespace harvik::analysis {

// The event matched to the best first-cylinder pulse among `pulses` for the sequence of events
// [first, end) (its last event may be Kind 5); nothing when no pulse scores.
std::optional<std::size_t> chooseSyncEvent(std::span<const SecEvent> events, std::size_t first,
                                           std::span<const SyncPulse> pulses, int cylinders);

class CycleBuilder {
public:
    // useSync: general mode with the sync input in use.
    CycleBuilder(const WindowLengths& w, const SecControlPrm& prm, bool useSync);

    // Assigns new events and builds the cycles that have become complete. finished: no more
    // events will come, so a sequence without a usable pulse is laid out from its first event.
    void update(std::vector<SecEvent>& events, const SyncDetector* sync, bool finished);
    // Contiguous mode: the firing-order position the sensor is on from now.
    void setCurrentPosition(int position) { current_ = position; }
    int currentPosition() const { return current_; }
    const std::vector<SecCycle>& cycles() const { return cycles_; }

private:
    struct Sequence {
        std::size_t first = 0;             // index of its first event
        std::size_t end = 0;               // one past its last event seen so far
        bool closed = false;               // ended by a Kind 5 event
        std::optional<std::size_t> origin; // an event at firing-order position `originPosition`
        int originPosition = 0;
        bool identified = false;   // cylinders known from a sync pulse
        std::size_t nextCycle = 0; // first event of the next cycle to build
        bool cycleStartKnown = false;
        std::size_t assigned = 0; // events before this have their position
    };

    void extendSequences(const std::vector<SecEvent>& events);
    void assign(Sequence& s, std::vector<SecEvent>& events, const SyncDetector* sync,
                bool finished);
    void buildGeneral(Sequence& s, const std::vector<SecEvent>& events);
    void buildSingle(Sequence& s, const std::vector<SecEvent>& events);
    void addCycle(const std::vector<SecEvent>& events, std::size_t first, std::size_t count,
                  int firstPosition);

    const WindowLengths& w_;
    const SecControlPrm& prm_;
    bool useSync_;
    int current_ = 0;
    std::vector<Sequence> sequences_;
    std::size_t scanned_ = 0;
    std::vector<SecCycle> cycles_;
};

} // namespace harvik::analysis
