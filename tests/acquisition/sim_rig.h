#pragma once
// A simulated device in fast timing, started as the application starts it, with a temporary
// folder for swap files and recordings; and the stream the simulator generated for a run.

#include "device/device_session.h"
#include "sim/make_simulated_device.h"
#include "sim/stream_source.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace harvik::acquisition {

struct SimRig {
    explicit SimRig(const std::string& scenario = "idle4") {
        sim::SimOptions options;
        options.scenario = scenario;
        options.timing = sim::Timing::Fast;
        device = std::move(sim::makeSimulatedDevice(options).value());
        session = std::make_unique<device::DeviceSession>(*device, [](int) {});
        EXPECT_TRUE(session->start().open.ok());
    }

    // The bytes the simulator streamed for the last stream start command it took, from
    // stream byte `from` on.
    std::vector<std::uint8_t> generatedStream(std::uint64_t from, std::size_t length) const {
        auto stream = device->lastStream();
        if (!stream) {
            ADD_FAILURE() << stream.error();
            return {};
        }
        std::vector<std::uint8_t> bytes(length);
        stream->read(from, bytes);
        return bytes;
    }

    std::unique_ptr<sim::SimulatedDevice> device;
    std::unique_ptr<device::DeviceSession> session;
    test::TempDir folder;
};

// Polls `done` every millisecond for at most `limit` (a guard against a hang, not a timing test).
template <class Done>
bool eventually(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace harvik::acquisition
