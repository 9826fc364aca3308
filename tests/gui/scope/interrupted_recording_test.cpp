// The start-up offer of an interrupted recording: a recorder run's swap file left in the data
// folder is recovered into Data/ and opened, deleted, or kept, as the user answers.

// Before Qt: the simulator's headers use the word Qt defines as a macro.
#include "sim/make_simulated_device.h"

#include "acquisition/sidecar.h"
#include "acquisition/stream_recorder.h"
#include "device/device_session.h"
#include "gui/scope/interrupted_recording.h"
#include "recordings/hk_recording.h"
#include "support/temp_app_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace harvik::gui {
namespace {

// Leaves what a crash leaves: the swap file of a recorder run with its sidecar, no lock held.
void leaveInterruptedRun(const std::filesystem::path& swap) {
    sim::SimOptions options;
    // Fast simulated timing keeps the run short.
    options.timing = sim::Timing::Fast;
    auto device = sim::makeSimulatedDevice(options);
    ASSERT_TRUE(device);
    device::DeviceSession session(**device, [](int) {});
    session.start();
    acquisition::RecorderTuning tuning;
    tuning.overrunWaitMs = 2000;
    acquisition::StreamRecorder recorder(session.link(), tuning);
    StreamAcqSettings settings;
    // Enables channels 0 and 2 only.
    settings.Enabled[0] = settings.Enabled[2] = 1;
    settings.Rate = 20000;
    settings.Interval = 1000;
    std::atomic<std::uint64_t> written{0};
    acquisition::StreamCallbacks callbacks;
    // written is atomic because this callback and the polling loop below may run on different
    // threads.
    callbacks.newData = [&](std::uint64_t bytes, std::uint64_t) {
        written = bytes;
    };
    ASSERT_EQ(recorder.start(settings, session.calibration(), swap, false, callbacks),
              acquisition::kStreamOk);
    // Polls every millisecond until 100000 bytes are written or 20 seconds pass; the assertion
    // after the wait fails the run if the deadline came first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (written < 100000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // stop then wait, so the recorder has finished before the swap file is examined.
    recorder.stop();
    recorder.wait();
    ASSERT_GE(written, 100000u);
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    // Errors are ignored, so a missing folder yields an empty list, which the No and Cancel cases
    // rely on.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        files.push_back(entry.path());
    return files;
}

struct AnswerCase {
    QMessageBox::StandardButton answer;
    bool recovered; // a recording in Data/, opened
    bool swapKept;
};

TEST(InterruptedRecording, TheAnswerDecidesWhatBecomesOfTheRun) {
    // Yes recovers the run into Data and opens it, No deletes the swap file and its sidecar, and
    // Cancel keeps both.
    for (const AnswerCase c :
         {AnswerCase{QMessageBox::Yes, true, false}, AnswerCase{QMessageBox::No, false, false},
          AnswerCase{QMessageBox::Cancel, false, true}}) {
        SCOPED_TRACE(c.answer);
        // Each case gets its own temporary paths, so one answer's files cannot leak into the next.
        test::TempAppPaths temp;
        const auto swap = temp.paths.dataDir / "Swap.swp";
        std::filesystem::create_directories(temp.paths.dataDir);
        leaveInterruptedRun(swap);

        int asked = 0;
        std::vector<QString> opened;
        RecoveryHooks hooks;
        hooks.ask = [&](const QString&) {
            ++asked;
            return c.answer;
        };
        hooks.open = [&](const QString& file) {
            opened.push_back(file);
            return true;
        };
        // Any error box fails the test.
        hooks.showError = [](const QString&, const QString& text) {
            ADD_FAILURE() << text.toStdString();
        };
        offerInterruptedRecording(temp.paths, hooks);

        EXPECT_EQ(asked, 1);
        EXPECT_EQ(std::filesystem::exists(swap), c.swapKept);
        EXPECT_EQ(std::filesystem::exists(acquisition::sidecarPathFor(swap)), c.swapKept);
        const auto saved = filesIn(temp.paths.dataDir / "Data");
        ASSERT_EQ(saved.size(), c.recovered ? 1u : 0u);
        ASSERT_EQ(opened.size(), c.recovered ? 1u : 0u);
        if (c.recovered) {
            // The file opened is the one recovered into Data.
            EXPECT_EQ(opened.front().toStdString(), saved.front().string());
            auto loaded = readRecording(saved.front());
            ASSERT_TRUE(loaded) << loaded.error();
            EXPECT_EQ(loaded->kind, RecordingKind::Recorder);
            // A recorder-kind recording with at least one sample shows that the swap data was
            // carried over.
            EXPECT_GT(loaded->streamHeader.RecordedSamples, 0u);
        }
    }
}

TEST(InterruptedRecording, NothingIsAskedWithoutOne) {
    test::TempAppPaths temp;
    std::filesystem::create_directories(temp.paths.dataDir);
    int asked = 0;
    RecoveryHooks hooks;
    hooks.ask = [&](const QString&) {
        ++asked;
        return QMessageBox::Yes;
    };
    offerInterruptedRecording(temp.paths, hooks);
    // With no swap file in the data folder, the user is never asked.
    EXPECT_EQ(asked, 0);
}

} // namespace
} // namespace harvik::gui
