#pragma once
// Device time in seconds. In real time it follows the wall clock from the simulator's creation;
// in fast mode it stands still until the device has to wait for something, and then jumps to the
// moment that something happens.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace harvik::sim {

enum class Timing : std::uint8_t { RealTime, Fast };

class SimClock {
public:
    explicit SimClock(Timing timing) : timing_(timing), origin_(std::chrono::steady_clock::now()) {}

    Timing timing() const { return timing_; }
    bool fast() const { return timing_ == Timing::Fast; }

    double now() const {
        if (fast())
            return fastNow_.load();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
    }
    // Fast mode: moves device time forward to t (never back). Real time: nothing.
    void advanceTo(double t) {
        double current = fastNow_.load();
        while (fast() && t > current && !fastNow_.compare_exchange_weak(current, t)) {
        }
    }
    // The wall-clock moment of device time t (real time).
    std::chrono::steady_clock::time_point wallTime(double t) const {
        return origin_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(t));
    }

private:
    Timing timing_;
    std::chrono::steady_clock::time_point origin_;
    std::atomic<double> fastNow_{0.0};
};

} // namespace harvik::sim
