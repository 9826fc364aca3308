// Transport faults from the simulator's settings string: which settings go to the fault plan,
// the messages for bad ones, and the device meeting the plan in fast and in real time.

#include "sim/make_simulated_device.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace harvik::sim {
namespace {

using wire::Bytes;

// One settings string that must parse, with the engine speed and the fault plan it must yield.
// Each plan lists its events by time, not in the order the string gives them, so the parser has to
// sort them: "stall=2,shortread=1,timeout=0" yields the timeout first.
struct SpecCase {
    const char* spec;
    double rpm;
    TransportFaultPlan plan;
};

// An rpm setting may stand among the fault settings, and it goes to the engine rather than to the
// plan (1200 here). Unplug and replug may repeat as long as they alternate.
const SpecCase kSpecs[] = {
    {"idle4", 800, {}},
    {"idle4,unplug=3.5,replug=6",
     800,
     {{3.5, TransportEvent::Unplug}, {6, TransportEvent::Replug}}},
    {"idle4,replug=6,rpm=1200,unplug=3.5",
     1200,
     {{3.5, TransportEvent::Unplug}, {6, TransportEvent::Replug}}},
    {"cruise4,stall=2,shortread=1,timeout=0",
     2500,
     {{0, TransportEvent::Timeout}, {1, TransportEvent::ShortRead}, {2, TransportEvent::Stall}}},
    {"idle4,unplug=1,replug=2,unplug=3",
     800,
     {{1, TransportEvent::Unplug}, {2, TransportEvent::Replug}, {3, TransportEvent::Unplug}}},
};

// The whole plan is compared with operator==, so the count, order, times and kinds of the events
// must all match.
TEST(SimulatorSpec, FaultSettingsMakeThePlanAndTheRestTheEngine) {
    for (const SpecCase& c : kSpecs) {
        SCOPED_TRACE(c.spec);
        auto spec = parseSimulatorSpec(c.spec);
        ASSERT_TRUE(spec.ok()) << spec.error();
        EXPECT_EQ(spec->engine.rpm, c.rpm);
        EXPECT_EQ(spec->faults, c.plan);
    }
}

struct BadSpecCase {
    const char* spec;
    const char* message; // a part of the error
};

// Rejected values are a non-number, an empty value, a negative, nan, inf and 100000. Also rejected
// are a setting with no '=', a replug with no unplug before it, a replug earlier than its unplug,
// two unplugs in a row, fault settings with no scenario name, and rpm=5 even when faults follow
// it.
const BadSpecCase kBadSpecs[] = {
    {"idle4,unplug=x", "Неверный параметр сценария имитатора: \"unplug=x\""},
    {"idle4,unplug=", "\"unplug=\""},
    {"idle4,unplug=-1", "\"unplug=-1\""},
    {"idle4,stall=nan", "\"stall=nan\""},
    {"idle4,timeout=inf", "\"timeout=inf\""},
    {"idle4,shortread=100000", "\"shortread=100000\""},
    {"idle4,unplug", "\"unplug\""},
    {"idle4,replug=2", "должны чередоваться"},
    {"idle4,unplug=3,replug=2", "должны чередоваться"},
    {"idle4,unplug=1,unplug=2", "должны чередоваться"},
    {"unplug=1", "Неизвестный сценарий имитатора"},
    {"idle4,rpm=5,unplug=1", "\"rpm=5\""},
};

// Each bad string must fail to parse with its fragment in the message. It must also make
// makeSimulatedDevice fail when given as the scenario, so building a device cannot skip the
// checks.
TEST(SimulatorSpec, BadSettingsFailWithTheirMessage) {
    for (const BadSpecCase& c : kBadSpecs) {
        SCOPED_TRACE(c.spec);
        auto spec = parseSimulatorSpec(c.spec);
        ASSERT_FALSE(spec.ok());
        EXPECT_NE(spec.error().find(c.message), std::string::npos) << spec.error();
        SimOptions options;
        options.scenario = c.spec;
        EXPECT_FALSE(makeSimulatedDevice(options).ok());
    }
}

// Two channels at 10 kHz, plain stream (as in transport_test.cpp).
const Bytes kStreamStart{8, 23, 12, 0, 0xF6, 0x3C, 0xF1, 0x5F, 2,    64,   0x90, 0x90,
                         0, 0,  0,  0, 0,    0,    0x00, 0xC0, 0x05, 0x00, 0x00, 0x03};

// Uses EXPECT rather than ASSERT, so the caller's test goes on after a failed build is recorded.
std::unique_ptr<SimulatedDevice> makeDevice(const std::string& spec, Timing timing) {
    SimOptions options;
    options.scenario = spec;
    options.timing = timing;
    auto made = makeSimulatedDevice(options);
    EXPECT_TRUE(made.ok()) << made.error();
    return std::move(made.value());
}

// Reads the stream in small pieces until a read fails or comes back short.
struct StreamUntilFault {
    // Every byte from every read, including the last, short one.
    Bytes received;
    std::size_t lastRead = 0;
    // Status code read right after the last read.
    int status = 0;
    double began = 0; // device time when the disturbed read began
    double ended = 0; // and when it ended
};

// Each read asks for 300 bytes and is bracketed by deviceTime(). The loop stops at the first read
// that returns anything other than 300 bytes, which is either empty (failed) or short. began and
// ended therefore describe that last, disturbed read.
StreamUntilFault streamUntilFault(SimulatedDevice& dev) {
    StreamUntilFault out;
    // Caps the run at 100000 reads, or 30,000,000 bytes, so a plan that never fires fails the test
    // instead of looping forever.
    for (int i = 0; i < 100000; ++i) {
        out.began = dev.deviceTime();
        const Bytes got = wire::read(dev, 300);
        out.ended = dev.deviceTime();
        out.status = dev.lastStatus().code;
        out.lastRead = got.size();
        out.received.insert(out.received.end(), got.begin(), got.end());
        if (got.size() != 300)
            return out;
    }
    ADD_FAILURE() << "no fault came";
    return out;
}

struct TimedFaultCase {
    const char* spec;
    SimStatus status;
    std::size_t lastRead;
};

// Three faults fail the read with no bytes and their own status. A short read succeeds with status
// Ok but returns 150 of the 300 bytes asked for.
const TimedFaultCase kTimedFaults[] = {
    {"idle4,unplug=0.5", SimStatus::NoDevice, 0},
    {"idle4,stall=0.5", SimStatus::Stall, 0},
    {"idle4,timeout=0.5", SimStatus::Timeout, 0},
    {"idle4,shortread=0.5", SimStatus::Ok, 150},
};

// In Fast timing, device time moves with the reads. The fault must not arrive before 0.5 s (ended
// ≥ 0.5), and the read that meets it must have begun before 0.52 s.
TEST(PlannedFaults, FastDeviceMeetsEachFaultWhenDeviceTimePassesIt) {
    for (const TimedFaultCase& c : kTimedFaults) {
        SCOPED_TRACE(c.spec);
        auto dev = makeDevice(c.spec, Timing::Fast);
        ASSERT_TRUE(dev->open(1));
        ASSERT_TRUE(wire::send(*dev, kStreamStart));
        const StreamUntilFault run = streamUntilFault(*dev);
        EXPECT_EQ(run.status, static_cast<int>(c.status));
        EXPECT_EQ(run.lastRead, c.lastRead);
        EXPECT_GE(run.ended, 0.5) << "not before its time";
        EXPECT_LT(run.began, 0.52) << "met by the first reads after its time";
    }
}

// The attach handlers are installed before open, so the first open counts as one attach.
TEST(PlannedFaults, FastUnplugKeepsTheStreamAndAWaitingOpenMeetsTheReplug) {
    auto dev = makeDevice("idle4,unplug=0.5,replug=2", Timing::Fast);
    int attaches = 0, detaches = 0;
    dev->setAttachHandlers([&] { ++attaches; }, [&] { ++detaches; });
    ASSERT_TRUE(dev->open(1));
    ASSERT_TRUE(wire::send(*dev, kStreamStart));
    const StreamUntilFault run = streamUntilFault(*dev);
    EXPECT_EQ(detaches, 1);
    EXPECT_FALSE(dev->attached());

    auto reference = makeDevice("idle4", Timing::Fast);
    ASSERT_TRUE(reference->open(1));
    ASSERT_TRUE(wire::send(*reference, kStreamStart));
    // A fresh device started alike yields the same bytes. Reading run.received.size() bytes from
    // it in one read shows that nothing before the unplug was lost or altered.
    EXPECT_EQ(run.received, wire::read(*reference, run.received.size(), 5000))
        << "every byte before the unplug is the device's stream";

    // The faulted read ended near 0.5 s. A 1000 ms wait then ends near 1.5 s, before the replug at
    // 2 s, so open fails; the next wait passes 2 s and succeeds.
    EXPECT_FALSE(dev->open(1000)) << "still unplugged at 1.5 s";
    EXPECT_TRUE(dev->open(1000)) << "plugged back at 2 s";
    // Two attaches: the first open(1) and the replug.
    EXPECT_EQ(attaches, 2);
    EXPECT_FALSE(dev->streaming()) << "the device comes back afresh";
    EXPECT_EQ(wire::readCalibration(*dev).size(), 2578u);
}

// Timing is RealTime, and nothing reads after open. The handlers therefore run on the device's own
// timer, which is why the counters are atomic.
TEST(PlannedFaults, RealTimeTimerAnnouncesDetachThenAttachWithoutAnyCaller) {
    auto dev = makeDevice("idle4,unplug=0.05,replug=0.15", Timing::RealTime);
    std::atomic<int> attaches = 0, detaches = 0;
    std::atomic<bool> detachedFirst = false;
    dev->setAttachHandlers(
        [&] {
            // Set on every attach. The replug's attach comes last and overwrites it, so the test
            // passes only if exactly one detach came before the replug.
            detachedFirst = detaches == 1;
            ++attaches;
        },
        [&] { ++detaches; });
    ASSERT_TRUE(dev->open(1));
    // Polls every 5 ms. The 10 s deadline only guards against a hang, since the plan ends at 0.15
    // s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (attaches < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(detaches, 1);
    EXPECT_EQ(attaches, 2);
    EXPECT_TRUE(detachedFirst);
    EXPECT_TRUE(dev->attached());
    EXPECT_EQ(wire::readCalibration(*dev).size(), 2578u);
}

} // namespace
} // namespace harvik::sim
