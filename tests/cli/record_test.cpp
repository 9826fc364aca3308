// harvik-cli record and recover: acquisitions through the engine on the simulated device in
// fast timing, in every mode. The command run as a program must leave a file that info accepts;
// the same run made in this process, where the simulator's command log is at hand, must leave
// recordings that hold the simulator's own signal.

#include "acquisition/frame_swap.h"
#include "acquisition/sidecar.h"
#include "acquisition/stream_recorder.h"
#include "cli/args.h"
#include "cli/record_args.h"
#include "cli/record_run.h"
#include "decoding/overview_cache.h"
#include "record_signal.h"
#include "recordings/frame_store.h"
#include "recordings/hk_format.h"
#include "recordings/hk_recording.h"
#include "run_cli.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace harvik::cli {
namespace {

using harvik::testing::CliRun;
using harvik::testing::runCli;

// The overview cache of a run in `scratch` holds the entry of a recorder recording, whole.
void expectCachedOverview(const std::filesystem::path& scratch, const std::string& file) {
    // The overview is looked up by the recording's identity, taken from the file at its data
    // offset, with ActiveCount + 1 and RecordedSamples as the other two keys; a found entry with
    // these same counts is what "whole" means here.
    auto loaded = readRecording(file);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    auto id = identityOf(file, loaded->dataOffset);
    ASSERT_TRUE(id.ok()) << id.error();
    const OverviewCache cache(harvik::testing::overviewCacheOf(scratch),
                              kDefaultOverviewCacheBytes);
    const auto entry = cache.find(*id, loaded->streamHeader.ActiveCount + 1u,
                                  loaded->streamHeader.RecordedSamples);
    EXPECT_NE(entry, nullptr) << "no overview of " << file;
}

// One run of every mode: the command line (after "record --device sim --fast") and what info
// must then report.
struct ModeCase {
    // Becomes the test name suffix through the instantiation lambdas, so each name must be unique
    // and made only of letters, digits and underscores.
    const char* name;
    // Chooses the branch of RecordedSignal that fetches the device's start commands and compares
    // the saved data with them.
    RecordingKind mode;
    // The command line runs these after "record --device sim --fast"; RecordedSignal parses them
    // directly and sets fast itself.
    std::vector<std::string> args;
    // Each string must appear somewhere in the output, not in order; the channel lists show info
    // reporting channels in ascending order without L, so "3,1,5" gives [1,3,5] and "1,3,L,8"
    // gives [1,3,8].
    std::vector<std::string> info; // substrings of `info --json`
};

const ModeCase kModeCases[] = {
    {"scope_one_free",
     RecordingKind::Oscilloscope,
     {"--mode", "scope", "--channels", "1", "--rate", "100000", "--seconds", "0.02"},
     {"\"kind\":\"oscilloscope\"", "\"channels\":[1]", "\"rate\":100000", "\"samples\":2000",
      "\"logic\":false", "\"trigger\":{\"kind\":\"none\""}},
    {"scope_three_level",
     RecordingKind::Oscilloscope,
     {"--mode", "scope", "--channels", "3,1,5", "--rate", "50000", "--seconds", "0.01", "--trigger",
      "1", "--level", "0.5", "--pre-trigger", "100"},
     {"\"kind\":\"oscilloscope\"", "\"channels\":[1,3,5]", "\"rate\":50000", "\"samples\":500",
      "\"trigger\":{\"kind\":\"level\",\"channel\":1,\"edge\":\"rising\",\"pre_trigger\":100}"}},
    {"scope_double_rate_falling",
     RecordingKind::Oscilloscope,
     {"--mode", "scope", "--channels", "8", "--rate", "2000000", "--seconds", "0.001", "--trigger",
      "8", "--level", "-2", "--edge", "falling", "--pre-trigger", "200"},
     {"\"channels\":[8]", "\"rate\":2000000", "\"samples\":2000", "\"edge\":\"falling\""}},
    {"frames_two_free",
     RecordingKind::Frames,
     {"--mode", "frames", "--channels", "2,4", "--rate", "20000", "--seconds", "0.1", "--length",
      "700"},
     {"\"kind\":\"frames\"", "\"channels\":[2,4]", "\"frames\":3", "\"samples\":700"}},
    {"frames_eight_level",
     RecordingKind::Frames,
     {"--mode", "frames", "--channels", "1,2,3,4,5,6,7,8", "--rate", "10000", "--seconds", "0.1",
      "--length", "400", "--trigger", "5", "--level", "1"},
     {"\"kind\":\"frames\"", "\"channels\":[1,2,3,4,5,6,7,8]", "\"frames\":3",
      "\"trigger\":{\"kind\":\"level\",\"channel\":5"}},
    {"recorder_one_free",
     RecordingKind::Recorder,
     {"--mode", "recorder", "--channels", "1", "--rate", "20000", "--seconds", "1"},
     {"\"kind\":\"recorder\"", "\"channels\":[1]", "\"rate\":20000", "\"samples\":20000",
      "\"logic\":true"}},
    {"recorder_three_l_level",
     RecordingKind::Recorder,
     {"--mode", "recorder", "--channels", "1,3,L,8", "--rate", "20000", "--seconds", "0.5",
      "--trigger", "1", "--level", "0.5", "--pre-trigger", "200"},
     {"\"channels\":[1,3,8]", "\"logic\":true",
      "\"trigger\":{\"kind\":\"level\",\"channel\":1,\"edge\":\"rising\",\"pre_trigger\":200}"}},
    {"recorder_l_analogue",
     RecordingKind::Recorder,
     {"--mode", "recorder", "--channels", "L,2,5,6,7", "--rate", "10000", "--seconds", "0.5",
      "--l-analogue"},
     {"\"channels\":[2,5,6,7]", "\"rate\":10000", "\"samples\":5000"}},
};

// Runs the command as a separate program, so only its exit status, its output and the file it
// leaves can be checked.
class RecordCommand : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RecordCommand, SavesARecordingThatInfoAccepts) {
    const ModeCase& c = GetParam();
    const test::TempDir folder;
    const std::string out = (folder.path() / "run.hk").string();
    std::vector<std::string> args{"record", "--device", "sim", "--fast"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", out});
    // The temporary folder is the working directory, so any files the run makes beside the output
    // stay inside it.
    const CliRun run = runCli(args, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // A successful run writes nothing to stderr; a warning would fail this test.
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("saved: " + out), std::string::npos) << run.out;

    // info reads back the file just written; its JSON is searched as plain text for the case's
    // substrings.
    const CliRun info = runCli({"info", out, "--json"}, folder.path());
    ASSERT_EQ(info.status, 0) << info.err;
    for (const std::string& expected : c.info)
        EXPECT_NE(info.out.find(expected), std::string::npos) << expected << "\n" << info.out;
}

// Each case's name becomes the test name suffix, so the two suites that share kModeCases report
// the same case under the same name.
INSTANTIATE_TEST_SUITE_P(Modes, RecordCommand, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the recording inside this process so that the simulator's command log can be read
// afterwards and each accepted start command can be matched with the data it produced.
class RecordedSignal : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RecordedSignal, IsTheSimulatorsOwnSignal) {
    const ModeCase& c = GetParam();
    const test::TempDir folder;
    FastDevice rig;
    // The second list names fast and l-analogue, which the case lines give with no value after
    // them.
    auto args = Args::parse(c.args, {"fast", "l-analogue"});
    ASSERT_TRUE(args.ok());
    auto request = parseRecordRequest(*args);
    ASSERT_TRUE(request.ok()) << request.error();
    // The case arguments leave out --fast, which the command line would add, so it is set here to
    // make the run match that command line.
    request->fast = true;
    const auto out = folder.path() / "run.hk";
    // The swap file sits in the temporary folder next to the output.
    auto outcome = recordToFile(*rig.session, *request, folder.path() / "Swap.swp", out);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    auto loaded = readRecording(out);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // The recording opens showing all of it at the 1:1 step.
    EXPECT_EQ(loaded->values.ZoomIndex, kZoomIndexOneToOne);
    EXPECT_EQ(loaded->values.WinStr, 0);
    EXPECT_EQ(loaded->values.WinLen, 1);

    // Every mode in kModeCases has its own case, so each recording is checked against the command
    // that produced it.
    switch (c.mode) {
    case RecordingKind::Oscilloscope: {
        // A single sweep needs exactly one accepted scope start; a repeated start would make the
        // pairing with the log ambiguous.
        const auto commands = rig.accepted(kScopeClass, kScopeCode);
        ASSERT_EQ(commands.size(), 1u);
        ASSERT_TRUE(loaded->sweep);
        expectSimulatorSweep(*loaded->sweep, commands[0]);
        break;
    }
    case RecordingKind::Frames: {
        const auto commands = rig.accepted(kScopeClass, kScopeCode);
        // Each frame comes from its own scope start, so the frame count equals the accepted
        // commands and frame k (counted from 1) pairs with command k − 1.
        ASSERT_EQ(commands.size(), loaded->frames.count());
        for (std::size_t k = 1; k <= loaded->frames.count(); ++k) {
            auto frame = readFrame(*loaded->source, loaded->dataOffset, loaded->frames, k);
            ASSERT_TRUE(frame.ok()) << frame.error();
            SCOPED_TRACE("frame " + std::to_string(k));
            expectSimulatorSweep(*frame, commands[k - 1]);
        }
        break;
    }
    case RecordingKind::Recorder: {
        const auto commands = rig.accepted(kStreamClass, kStreamCode);
        ASSERT_EQ(commands.size(), 1u);
        // The header's sample count must equal what recordToFile reported, so the file and the
        // outcome agree.
        EXPECT_EQ(loaded->streamHeader.RecordedSamples, outcome->samples);
        expectSimulatorStream(*loaded, commands[0]);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordedSignal, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A device pulled out in the middle of a run: the run ends with the message of the failed read,
// and what came before is saved and is the simulator's signal.
struct DisconnectCase {
    const char* name;
    RecordingKind mode;
    std::vector<std::string> args;
};

// One case per mode that runs long enough for the swap file to grow past 100000 bytes.
const DisconnectCase kDisconnects[] = {
    {"frames",
     RecordingKind::Frames,
     {"--mode", "frames", "--channels", "1,2", "--rate", "20000", "--seconds", "30", "--length",
      "2000"}},
    {"recorder",
     RecordingKind::Recorder,
     {"--mode", "recorder", "--channels", "1,2", "--rate", "20000", "--seconds", "600"}},
};

class RecordDisconnect : public ::testing::TestWithParam<DisconnectCase> {};

TEST_P(RecordDisconnect, EndsWithTheReadMessageAndKeepsTheData) {
    const DisconnectCase& c = GetParam();
    const test::TempDir folder;
    FastDevice rig;
    auto args = Args::parse(c.args, {});
    ASSERT_TRUE(args.ok());
    auto request = parseRecordRequest(*args);
    ASSERT_TRUE(request.ok()) << request.error();
    request->fast = true;
    const auto swap = folder.path() / "Swap.swp";
    // Polls the swap file every millisecond and unplugs the device once the file holds more than
    // 100000 bytes, so some data is on disk before the read fails.
    std::jthread unplug([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            std::error_code missing;
            // file_size with an error code returns (uintmax_t)-1 when the file does not exist yet,
            // which is above 100000; the !missing test keeps a missing file from triggering the
            // unplug.
            if (std::filesystem::file_size(swap, missing) > 100000 && !missing) {
                rig.device->unplug();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto out = folder.path() / "run.hk";
    auto outcome = recordToFile(*rig.session, *request, swap, out);
    // If the run ended before the threshold, the loop sees the stop request and exits. Joining
    // here ensures the thread is done with rig before the checks read the device's log.
    unplug.request_stop();
    unplug.join();
    // Unplugging must turn the run into a failure whose error carries the device's failed read
    // message, checked verbatim.
    ASSERT_FALSE(outcome.ok());
    EXPECT_NE(outcome.error().find("Не удалось произвести чтение данных из устройства"),
              std::string::npos)
        << outcome.error();

    // The data that came before the failure is still written to the output file, which must load.
    auto loaded = readRecording(out);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    if (c.mode == RecordingKind::Frames) {
        const auto commands = rig.accepted(kScopeClass, kScopeCode);
        ASSERT_GE(loaded->frames.count(), 1u);
        // There can never be more frames than accepted scope starts, but a start issued just
        // before the unplug may have no saved frame.
        ASSERT_LE(loaded->frames.count(), commands.size());
        for (std::size_t k = 1; k <= loaded->frames.count(); ++k) {
            auto frame = readFrame(*loaded->source, loaded->dataOffset, loaded->frames, k);
            ASSERT_TRUE(frame.ok()) << frame.error();
            SCOPED_TRACE("frame " + std::to_string(k));
            expectSimulatorSweep(*frame, commands[k - 1]);
        }
    } else {
        const auto commands = rig.accepted(kStreamClass, kStreamCode);
        ASSERT_EQ(commands.size(), 1u);
        // The unplug came only after the swap file passed 100000 bytes, so the saved stream must
        // hold more than that.
        EXPECT_GT(loaded->streamHeader.RecordedBytes, 100000u);
        expectSimulatorStream(*loaded, commands[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordDisconnect, ::testing::ValuesIn(kDisconnects),
                         [](const auto& info) { return std::string(info.param.name); });

// The refusals: each case's command fails with its message and writes nothing.
struct RefusalCase {
    // Used as the test name suffix.
    const char* name;
    std::vector<std::string> args;
    const char* message; // a part of stderr
};

// Each case must exit with a non-zero status, print its message and leave no output file.
// no_trigger asks for level 400 on a 0.01 s scope run and expects no trigger to come.
const RefusalCase kRefusals[] = {
    {"channel_zero",
     {"--device", "sim", "--fast", "--mode", "scope", "--channels", "0,2", "--rate", "1000",
      "--seconds", "1"},
     "invalid channel: 0"},
    {"channel_word",
     {"--device", "sim", "--fast", "--mode", "recorder", "--channels", "1,x", "--rate", "1000",
      "--seconds", "1"},
     "invalid channel: x"},
    {"input_l_in_scope",
     {"--device", "sim", "--fast", "--mode", "scope", "--channels", "1,L", "--rate", "1000",
      "--seconds", "1"},
     "recorder mode only"},
    {"only_input_l",
     {"--device", "sim", "--fast", "--mode", "recorder", "--channels", "L", "--rate", "1000",
      "--seconds", "1"},
     "at least one of the channels 1-8"},
    {"trigger_not_recorded",
     {"--device", "sim", "--fast", "--mode", "scope", "--channels", "1,2", "--rate", "1000",
      "--seconds", "1", "--trigger", "3"},
     "--trigger takes one of the recorded channels"},
    {"zero_rate",
     {"--device", "sim", "--fast", "--mode", "scope", "--channels", "1", "--rate", "0", "--seconds",
      "1"},
     "--rate needs a number above 0"},
    {"unknown_scenario",
     {"--device", "sim", "--fast", "--scenario", "warp9", "--mode", "scope", "--channels", "1",
      "--rate", "1000", "--seconds", "1"},
     ""},
    {"no_trigger",
     {"--device", "sim", "--fast", "--mode", "scope", "--channels", "1", "--rate", "100000",
      "--seconds", "0.01", "--trigger", "1", "--level", "400"},
     "no trigger came"},
    {"fast_usb",
     {"--device", "usb", "--fast", "--mode", "scope", "--channels", "1", "--rate", "1000",
      "--seconds", "1"},
     "--fast needs --device sim"},
};

class RecordRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RecordRefusal, FailsWithItsMessage) {
    const RefusalCase& c = GetParam();
    const test::TempDir folder;
    const auto out = folder.path() / "run.hk";
    std::vector<std::string> args{"record"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", out.string()});
    const CliRun run = runCli(args, folder.path());
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(run.err.empty());
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A refused run must not leave a partial file at the output path.
    EXPECT_FALSE(std::filesystem::exists(out));
}

INSTANTIATE_TEST_SUITE_P(Options, RecordRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordDevice, UsbWithoutADeviceFailsWithTheInitialisationMessage) {
    const test::TempDir folder;
    const auto out = folder.path() / "run.hk";
    const CliRun run = runCli({"record", "--device", "usb", "--mode", "scope", "--channels", "1",
                               "--rate", "1000", "--seconds", "0.1", "-o", out.string()},
                              folder.path());
    // A status of 0 means a real device answered, so the failure this test expects cannot happen
    // on this machine.
    if (run.status == 0)
        GTEST_SKIP() << "an engine tester is attached to this machine";
    EXPECT_NE(run.err.find("Не удалось выполнить инициализацию устройства."), std::string::npos)
        << run.err;
    // A failed initialisation leaves no output file.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// 50000 Hz for 2 s gives a 100000-sample stream; the run must store its overview in the cache
// under the temporary folder.
TEST(RecordDevice, ARecorderRunLeavesItsOverviewInTheCache) {
    const test::TempDir folder;
    const std::string out = (folder.path() / "run.hk").string();
    const CliRun run = runCli({"record", "--device", "sim", "--fast", "--mode", "recorder",
                               "--channels", "2,5", "--rate", "50000", "--seconds", "2", "-o", out},
                              folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    expectCachedOverview(folder.path(), out);
}

// The simulator's unplug setting: the run ends with the device read message and a non-zero
// status, and the recording holds the second that came before the cable was pulled.
TEST(RecordDevice, UnplugSettingEndsTheRunWithTheReadMessageAndKeepsWhatCame) {
    const test::TempDir folder;
    const std::string out = (folder.path() / "run.hk").string();
    // unplug=1 added to the scenario makes the simulator itself drop the device during the run,
    // with no helper thread.
    const CliRun run =
        runCli({"record", "--device", "sim", "--fast", "--scenario", "idle4,unplug=1", "--mode",
                "recorder", "--channels", "1,2", "--rate", "20000", "--seconds", "5", "-o", out},
               folder.path());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("Не удалось произвести чтение данных из устройства"), std::string::npos)
        << run.err;
    auto loaded = readRecording(out);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // At 20000 Hz one second is 20000 samples; the recording must hold more than 18000 of them and
    // no more than one second's worth.
    EXPECT_GT(loaded->streamHeader.RecordedSamples, 18000u);
    EXPECT_LE(loaded->streamHeader.RecordedSamples, 20000u);
}

// The run still succeeds with the corrected rate; stdout names both rates and info reports the one
// actually used.
TEST(RecordDevice, RateTheDeviceCannotRunIsCorrectedAndReported) {
    const test::TempDir folder;
    const std::string out = (folder.path() / "run.hk").string();
    const CliRun run =
        runCli({"record", "--device", "sim", "--fast", "--mode", "recorder", "--channels", "1,2",
                "--rate", "3000000", "--seconds", "0.05", "-o", out},
               folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("corrected: rate 3000000 Hz -> 250000 Hz"), std::string::npos)
        << run.out;
    const CliRun info = runCli({"info", out, "--json"}, folder.path());
    EXPECT_NE(info.out.find("\"rate\":250000"), std::string::npos) << info.out;
}

} // namespace
} // namespace harvik::cli

namespace harvik::cli {
namespace {

// What a crash leaves in a data folder: the swap file and its sidecar as they stood on disk.
class RecoverCommand : public ::testing::Test {
protected:
    // Creates the Data folder first, since tests copy the swap file and its sidecar into it and
    // recover reads from it.
    RecoverCommand() { std::filesystem::create_directories(data()); }
    std::filesystem::path data() const { return folder_.path() / "Data"; }
    std::filesystem::path path(const std::string& name) const { return folder_.path() / name; }
    // Every command runs with the temporary folder as its working directory.
    CliRun cli(const std::vector<std::string>& args) const { return runCli(args, folder_.path()); }

    const test::TempDir folder_;
};

TEST_F(RecoverCommand, InterruptedRecorderRunBecomesARecording) {
    FastDevice rig;
    const auto swap = path("Swap.swp");
    // Drives the StreamRecorder directly rather than through recordToFile, so the test can copy
    // the swap file while recording is still running.
    acquisition::RecorderTuning tuning;
    tuning.overrunWaitMs = 2000;
    acquisition::StreamRecorder recorder(rig.session->link(), tuning);
    StreamAcqSettings settings;
    // Enables indices 0 and 3, which info must later report as channels [1,4].
    settings.Enabled[0] = settings.Enabled[3] = 1;
    settings.Rate = 20000;
    settings.Interval = 1000;
    std::atomic<bool> copied{false};
    acquisition::StreamCallbacks callbacks;
    // Once more than 200000 bytes have been written, copies the swap file and then its sidecar
    // into Data, as a crash would leave them; the exchange ensures the copy is made only once.
    callbacks.newData = [&](std::uint64_t written, std::uint64_t) {
        if (written > 200000 && !copied.exchange(true)) {
            std::filesystem::copy_file(swap, data() / "Swap.swp");
            std::filesystem::copy_file(acquisition::sidecarPathFor(swap),
                                       acquisition::sidecarPathFor(data() / "Swap.swp"));
        }
    };
    ASSERT_EQ(recorder.start(settings, rig.session->calibration(), swap, false, callbacks),
              acquisition::kStreamOk);
    // Waits at most 20 s for the copy; if it never happens, the ASSERT below fails after the
    // recorder has been stopped and waited for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!copied && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    recorder.stop();
    recorder.wait();
    ASSERT_TRUE(copied);

    const std::string out = path("recovered.hk").string();
    // recover is given only the Data folder and must find the swap file and its sidecar there.
    const CliRun run = cli({"recover", data().string(), "-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    const CliRun info = cli({"info", out, "--json"});
    EXPECT_NE(info.out.find("\"kind\":\"recorder\""), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\"channels\":[1,4]"), std::string::npos) << info.out;
    // A recovered recorder recording must also leave its overview in the cache.
    expectCachedOverview(folder_.path(), out);

    auto loaded = readRecording(out);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    std::vector<std::uint8_t> stream(loaded->streamHeader.RecordedBytes);
    ASSERT_TRUE(readExactAt(*loaded->source, loaded->dataOffset, stream).ok());
    const std::string onDisk = test::readFile(data() / "Swap.swp");
    // The four-iterator std::equal also requires equal lengths, so the stream must be exactly the
    // copied swap file, with no byte missing or added.
    EXPECT_TRUE(
        std::equal(stream.begin(), stream.end(), onDisk.begin(), onDisk.end(),
                   [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
        << "the recording holds exactly the bytes that reached the disk";
}

// Records one real scope sweep, then writes three copies of it to a frame swap file, so every
// frame recover returns can be compared with a known frame.
TEST_F(RecoverCommand, FramesUpToTheOneCutShortAreRecovered) {
    FastDevice rig;
    auto args = Args::parse(
        {"--mode", "scope", "--channels", "2,3", "--rate", "20000", "--seconds", "0.01"}, {});
    ASSERT_TRUE(args.ok());
    auto request = parseRecordRequest(*args);
    ASSERT_TRUE(request.ok()) << request.error();
    // No flags are passed, so request->fast stays at its parsed value; the swap path is never used
    // in scope mode.
    ASSERT_TRUE(recordToFile(*rig.session, *request, path("unused.swp"), path("sweep.hk")).ok());
    auto sweep = readRecording(path("sweep.hk"));
    ASSERT_TRUE(sweep.ok() && sweep->sweep);

    acquisition::FrameSwapFile swap;
    ASSERT_TRUE(swap.create(data() / "Swap.swp").ok());
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(swap.append(*sweep->sweep).ok());
    // The power went while the third frame was being written.
    std::filesystem::resize_file(data() / "Swap.swp",
                                 std::filesystem::file_size(data() / "Swap.swp") - 10);

    const std::string out = path("recovered.hk").string();
    const CliRun run = cli({"recover", data().string(), "-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    auto loaded = readRecording(out);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_EQ(loaded->frames.count(), 2u);
    for (std::size_t k = 1; k <= 2; ++k) {
        auto frame = readFrame(*loaded->source, loaded->dataOffset, loaded->frames, k);
        ASSERT_TRUE(frame.ok()) << frame.error();
        // Recovered frames must match the sweep in both samples and header.
        EXPECT_EQ(frame->samples, sweep->sweep->samples);
        EXPECT_EQ(frame->header, sweep->sweep->header);
    }
}

TEST_F(RecoverCommand, NothingToRecoverIsSaid) {
    // A swap file with no sidecar is not recognised as an interrupted recording.
    std::ofstream(data() / "Swap.swp") << "stray bytes without a sidecar";
    const auto out = path("recovered.hk");
    const CliRun run = cli({"recover", data().string(), "-o", out.string()});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("no interrupted recording"), std::string::npos) << run.err;
    // Having nothing to recover fails without creating the output.
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
} // namespace harvik::cli
