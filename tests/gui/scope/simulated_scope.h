#pragma once
// What the oscilloscope window tests run on: the record with its swap file claimed in the test's
// data folder, a real-time simulated tester with its session started, and the window's context
// over them with no question before data are discarded.

// Before Qt: the simulator's headers use the word Qt defines as a macro.
#include "sim/make_simulated_device.h"

#include "device/device_session.h"
#include "gui/scope/oscilloscope_window.h"

#include <gtest/gtest.h>

#include <memory>

namespace harvik::test {

struct SimulatedScope {
    SimulatedScope(SignalRecord& record, const AppPaths& paths) {
        auto slot = SwapFileSlot::claim(paths.dataDir);
        EXPECT_TRUE(slot);
        if (slot)
            record.setSwapSlot(std::move(*slot));
        auto device = sim::makeSimulatedDevice(sim::SimOptions{});
        EXPECT_TRUE(device);
        transport = std::move(*device);
        session = std::make_unique<device::DeviceSession>(*transport);
        EXPECT_TRUE(session->start().open);
    }

    gui::OscilloscopeContext context(SignalRecord& record, sensors::CatalogueSet& catalogues,
                                     app::NotificationBus& bus, IniFile& ini,
                                     const AppPaths& paths) const {
        gui::OscilloscopeContext c{record, catalogues, bus, ini, paths};
        c.session = [s = session.get()] {
            return s;
        };
        c.askBeforeDiscarding = [] {
            return false;
        };
        return c;
    }

    std::unique_ptr<device::Transport> transport;
    std::unique_ptr<device::DeviceSession> session;
};

} // namespace harvik::test
