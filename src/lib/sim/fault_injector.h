#pragma once
// Transport faults to be injected into bulk reads: each one waits for a number of bulk reads to
// pass and then hits the next one.

#include <cstdint>
#include <optional>
#include <vector>

namespace harvik::sim {

enum class Fault : std::uint8_t {
    Timeout,    // the read waits out its timeout and fails
    ShortRead,  // the read succeeds with half the bytes asked for
    Stall,      // the endpoint stalls: this and every later read fails until a device reset
    Disconnect, // the device is unplugged
};

class FaultInjector {
public:
    // The fault hits the bulk read after `afterBulkReads` more reads (0: the next one).
    void inject(Fault fault, int afterBulkReads) {
        pending_.push_back({fault, afterBulkReads < 0 ? 0 : afterBulkReads});
    }
    // Counts one bulk read; returns the fault that hits it, if any.
    std::optional<Fault> onBulkRead() {
        std::optional<Fault> hit;
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->remaining == 0 && !hit) {
                hit = it->fault;
                it = pending_.erase(it);
                continue;
            }
            if (it->remaining > 0)
                --it->remaining;
            ++it;
        }
        return hit;
    }

private:
    struct Pending {
        Fault fault;
        int remaining;
    };
    std::vector<Pending> pending_;
};

} // namespace harvik::sim
