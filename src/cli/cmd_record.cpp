// harvik-cli record: runs an acquisition through the engine on the device or the simulated
// device and saves it as a recording. The swap file of frames and streams lives in a private
// folder under the system temporary folder, removed when the command ends. A recorder
// recording's overview goes to the user's overview cache.
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/overview_access.h"
#include "cli/record_args.h"
#include "cli/record_run.h"
#include "connection/transport_choice.h"
#include "device/device_session.h"
#include "device/messages.h"
#include "recordings/swap_file.h"
#include "sim/make_simulated_device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace harvik::cli {
namespace {

constexpr std::string_view kKindNames[] = {"oscilloscope", "frames", "recorder"};

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "harvik-record-XXXXXX");
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The simulated device runs in fast timing only when made here; otherwise the transport is
// chosen as the application chooses it.
Result<connection::TransportChoice> openTransport(const std::string& device,
                                                  const std::string& scenario, bool fast) {
    if (!fast)
        return connection::chooseTransport(
            device == "sim" ? app::DeviceChoice::Simulator : app::DeviceChoice::Usb, scenario);
    sim::SimOptions options;
    options.scenario = scenario;
    options.timing = sim::Timing::Fast;
    auto simulated = sim::makeSimulatedDevice(options);
    if (!simulated)
        return simulated.failure();
    return connection::TransportChoice{std::move(*simulated), true};
}

void printSummary(const RecordRequest& request, const RecordOutcome& outcome,
                  const std::string& out) {
    std::string channels;
    for (std::uint8_t ch = 0; ch < kAnalogueChannels; ++ch)
        if (std::find(request.channels.begin(), request.channels.end(), ch) !=
            request.channels.end())
            channels += std::to_string(ch + 1) + " ";
    if (outcome.kind == RecordingKind::Recorder)
        channels += "L ";
    std::printf("%s: channels %s| %.10g Hz | %llu samples per channel\n",
                std::string(kKindNames[static_cast<std::size_t>(outcome.kind)]).c_str(),
                channels.c_str(), outcome.rate, static_cast<unsigned long long>(outcome.samples));
    if (outcome.kind == RecordingKind::Frames)
        std::printf("frames: %llu\n", static_cast<unsigned long long>(outcome.frames));
    for (const std::string& note : outcome.corrections)
        std::printf("corrected: %s\n", note.c_str());
    std::printf("saved: %s\n", out.c_str());
}

} // namespace

int runRecord(const Args& args) {
    const auto out = args.option("o");
    if (!out)
        return fail("-o OUT.hk is required");
    auto request = parseRecordRequest(args);
    if (!request)
        return fail(request.error());
    const std::string deviceName = args.option("device", "usb");
    if (deviceName != "usb" && deviceName != "sim")
        return fail("--device takes usb or sim");
    if (request->fast && deviceName != "sim")
        return fail("--fast needs --device sim");

    auto chosen = openTransport(deviceName, args.option("scenario", "idle4"), request->fast);
    if (!chosen)
        return fail(chosen.error());
    // A fast simulated device needs no pauses between commands.
    device::DeviceSession session(*chosen->transport,
                                  request->fast ? device::Sleeper([](int) {}) : device::Sleeper{});
    const device::DeviceStartReport report = session.start();
    if (!report.open) {
        session.stop();
        return fail(std::string(device::kDeviceInitFailedText) + "\n" + report.open.error());
    }
    const ScratchFolder scratch;
    if (scratch.path().empty()) {
        session.stop();
        return fail("no temporary folder for the swap file");
    }
    auto slot = SwapFileSlot::claim(scratch.path());
    if (!slot) {
        session.stop();
        return fail(slot.error());
    }
    auto outcome = recordToFile(session, *request, slot->path(), *out);
    session.stop();
    if (!outcome)
        return fail(outcome.error());
    // The first open of a long recording is instant when its overview is in the cache already.
    if (outcome->kind == RecordingKind::Recorder)
        cacheSavedRecording(*out);
    printSummary(*request, *outcome, *out);
    return 0;
}

} // namespace harvik::cli
