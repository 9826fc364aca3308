#pragma once
// What the simulated device does with the commands it receives, with time as a plain number:
// it answers queries, runs captures and streams, drives the auxiliary controller and keeps a
// log of every command. The transport around it adds threads, waiting and faults.

#include "device/transport.h"
#include "sim/aux_controller.h"
#include "sim/command_frame.h"
#include "sim/engine_signals.h"
#include "sim/sample_memory.h"
#include "sim/sim_calibration.h"
#include "sim/stream_source.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace harvik::sim {

struct LoggedCommand {
    double time = 0;             // device time it arrived
    std::uint8_t frameClass = 0; // command byte 0
    std::uint8_t code = 0;       // the sub-frame code (the raw code for unframed commands)
    std::vector<std::uint8_t> args;
    bool accepted = false; // false: the device stalled the transfer
};

class DeviceCore {
public:
    DeviceCore(EngineSignals signals, SimCalibration calibration, SimIdentity identity,
               CalibrationVariant variant);

    // One control transfer arriving at device time `now`; false when the device stalls it.
    bool receive(const device::SetupPacket& setup, std::span<const std::uint8_t> data, double now);

    // Device time at which a bulk read of `want` bytes can complete; none while the device has
    // nothing to send.
    std::optional<double> readyTime(std::size_t want) const;
    // Moves what is ready into `out` (an answer, or stream bytes) and returns the count.
    std::size_t deliver(std::span<std::uint8_t> out);

    // A device reset: streaming and captures stop, unsent answers are dropped.
    void reset();

    const std::vector<LoggedCommand>& log() const { return log_; }
    // The stream of the last stream start the device took, from its first byte on: what it
    // sends then, to check a recording against. An error when it took none.
    [[nodiscard]] Result<StreamSource> lastStream() const;
    const EngineSignals& signals() const { return signals_; }
    bool streaming() const { return stream_.has_value(); }
    const AuxController& aux() const { return aux_; }

private:
    struct Answer {
        std::vector<std::uint8_t> bytes;
        std::size_t taken = 0;
        double readyAt = 0;
    };

    bool dispatch(const ReceivedCommand& cmd, double now);
    bool plainCommand(const ReceivedCommand& cmd);
    bool query(const ReceivedCommand& cmd, double now);
    bool capture(const ReceivedCommand& cmd, double now);
    std::vector<std::uint8_t> calibrationAnswer(std::size_t length) const;
    void answer(std::vector<std::uint8_t> bytes, double readyAt);

    EngineSignals signals_;
    SimCalibration calibration_;
    SimIdentity identity_;
    CalibrationVariant variant_;
    SampleMemory memory_;
    AuxController aux_;
    std::deque<Answer> answers_;
    std::optional<StreamSource> stream_;
    std::uint64_t streamDelivered_ = 0;
    std::vector<LoggedCommand> log_;
};

} // namespace harvik::sim
