#pragma once
// The simulated engine tester behind the transport interface: it answers command frames the way
// the device does, captures and streams synthetic engine signals, and can be made to fail the way
// a USB link does. Time runs in real time or as fast as possible (see SimClock).

#include "device/transport.h"
#include "sim/device_core.h"
#include "sim/fault_injector.h"
#include "sim/sim_clock.h"
#include "sim/transport_faults.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace harvik::sim {

// Status codes the simulated transport reports (the values libusb gives the same failures).
enum class SimStatus : int {
    Ok = 0,
    NoDevice = -4,
    Timeout = -7,
    Stall = -9,
    Cancelled = -10,
};

class SimulatedDevice final : public device::Transport {
public:
    SimulatedDevice(EngineScenario scenario, Timing timing,
                    SimCalibration calibration = SimCalibration::typical(),
                    SimIdentity identity = {},
                    CalibrationVariant variant = CalibrationVariant::Valid, bool plugged = true);
    ~SimulatedDevice() override;

    bool open(int waitMs) override;
    void close() override;
    bool attached() const override;
    void resetDevice(int sleepMs) override;
    bool controlWrite(const device::SetupPacket& setup, std::span<const std::uint8_t> data,
                      int timeoutMs, std::size_t& sent) override;
    // A timeout of 0 or less waits without limit.
    bool bulkRead(std::span<std::uint8_t> buffer, int timeoutMs, std::size_t& received) override;
    void bulkHalt() override;
    void setAttachHandlers(std::function<void()> onAttach, std::function<void()> onDetach) override;
    device::TransportStatus lastStatus() const override;

    // The fault hits the bulk read after `afterBulkReads` more reads (0: the next one).
    void injectFault(Fault fault, int afterBulkReads = 0);
    // As pulling the cable: the device detaches and every operation fails until it is plugged.
    void unplug();
    // Plugs the device in; it attaches at once when the transport is open.
    void plug();
    // Faults on a timetable counted from the first open(); set before it. In real time a timer
    // thread meets them (and announces detach and attach as hotplug does); in fast mode they
    // happen when device time passes them.
    void scheduleFaults(TransportFaultPlan plan);

    // Every command received, in order, with whether it was accepted.
    std::vector<LoggedCommand> commandLog() const;
    // What the device streams from its last stream start on (see DeviceCore::lastStream).
    [[nodiscard]] Result<StreamSource> lastStream() const;
    double deviceTime() const { return clock_.now(); }
    Timing timing() const { return clock_.timing(); }
    const EngineScenario& scenario() const { return core_.signals().scenario(); }
    bool streaming() const;
    bool bridgeOn() const;

private:
    // Attach and detach to announce once the lock is released.
    struct Announcements {
        bool attached = false;
        bool detached = false;
    };

    bool readLocked(std::unique_lock<std::mutex>& lock, std::span<std::uint8_t> buffer,
                    int timeoutMs, std::size_t& received, Announcements& news);
    // Releases the lock, then calls the handlers for what happened.
    void announce(std::unique_lock<std::mutex>& lock, const Announcements& news);
    void applyDueEventsLocked(Announcements& news);
    std::optional<double> nextEventTimeLocked() const;
    void runPlan(std::stop_token stop);
    bool waitOutTimeout(std::unique_lock<std::mutex>& lock, double deadline,
                        std::uint64_t generation);
    bool attachLocked();
    bool detachLocked();
    bool fail(SimStatus status) const;
    bool succeed() const;
    void setStatus(SimStatus status) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    SimClock clock_;
    DeviceCore core_;
    FaultInjector faults_;
    bool plugged_;
    bool opened_ = false;
    bool attached_ = false;
    bool stalled_ = false;
    std::uint64_t haltGeneration_ = 0;
    int readsInFlight_ = 0;
    std::function<void()> onAttach_, onDetach_;

    mutable std::mutex statusMutex_;
    mutable std::map<std::thread::id, device::TransportStatus> statuses_;

    TransportFaultPlan plan_;
    std::size_t nextEvent_ = 0;
    std::optional<double> firstOpenedAt_;
    std::condition_variable_any planWake_;
    std::jthread planTimer_; // last: stops before the state it uses goes
};

} // namespace harvik::sim
