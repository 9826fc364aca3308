#pragma once
// Runs a recorder to a number of bytes and checks a recorded stream against the stream the
// simulator generated.

#include "acquisition/stream_recorder.h"
#include "sim_rig.h"
#include "support/files.h"

#include <atomic>

namespace harvik::acquisition {

// A 1 MiB ring: a fast simulated device then runs at most that far ahead of the file. The
// reader waits long for room, since a fast device outruns any writer (more so under a
// sanitizer).
inline RecorderTuning smallRing() {
    RecorderTuning tuning;
    tuning.ringBytes = 1 << 20;
    tuning.overrunWaitMs = 2000;
    return tuning;
}

// Starts the run, lets it write at least `target` bytes (or end by itself), stops it and waits.
inline StreamSummary recordUntil(StreamRecorder& recorder, StreamAcqSettings& settings, SimRig& rig,
                                 const std::filesystem::path& swap, std::uint64_t target) {
    std::atomic<std::uint64_t> written{0};
    std::atomic<int> endedCalls{0};
    StreamCallbacks callbacks;
    callbacks.newData = [&](std::uint64_t bytes, std::uint64_t) {
        written = bytes;
    };
    callbacks.ended = [&](const StreamSummary&) {
        ++endedCalls;
    };
    const int started =
        recorder.start(settings, rig.session->calibration(), swap, false, std::move(callbacks));
    EXPECT_EQ(started, kStreamOk);
    EXPECT_TRUE(eventually([&] { return written >= target || !recorder.running(); }));
    recorder.stop();
    recorder.wait();
    EXPECT_EQ(endedCalls, 1);
    return recorder.summary();
}

// The swap file holds exactly the simulator's stream from the record start: no byte lost,
// repeated or overwritten.
inline void expectGeneratedStream(const SimRig& rig, const StreamSummary& summary,
                                  const std::filesystem::path& swap) {
    const auto recorded = test::readBytes(swap);
    ASSERT_EQ(recorded.size(), summary.settings.RecordedBytes);
    const auto generated = rig.generatedStream(summary.triggerPos, recorded.size());
    const auto mismatch = std::mismatch(recorded.begin(), recorded.end(), generated.begin());
    EXPECT_TRUE(mismatch.first == recorded.end())
        << "first difference at byte " << (mismatch.first - recorded.begin()) << " of "
        << recorded.size();
}

} // namespace harvik::acquisition
