// Recorder runs end to end through the simulated device: every channel count, with and without
// a trigger, input L plain and analogue. The saved recording decodes to the simulator's own
// stream, sample for sample within one code.

#include "acquisition/run_saving.h"
#include "decoding/decode_samples.h"
#include "device/calibration.h"
#include "recordings/hk_recording.h"
#include "stream_check.h"

#include <cmath>
#include <set>

namespace harvik::acquisition {
namespace {

using device::TriggerKind;

struct RunCase {
    const char* name;
    int channels; // channels 1..n
    TriggerKind trigger;
    bool lAnalogue;
};

const RunCase kRunCases[] = {
    {"one_free", 1, TriggerKind::None, false},
    {"one_level_lanalogue", 1, TriggerKind::Level, true},
    {"two_level", 2, TriggerKind::Level, false},
    {"three_level_lanalogue", 3, TriggerKind::Level, true},
    {"four_free_lanalogue", 4, TriggerKind::None, true},
    {"five_logic", 5, TriggerKind::Logic, false},
    {"six_level", 6, TriggerKind::Level, false},
    {"seven_free", 7, TriggerKind::None, false},
    {"eight_logic_lanalogue", 8, TriggerKind::Logic, true},
    {"eight_level", 8, TriggerKind::Level, false},
};

constexpr int kRange = 5;
constexpr double kLevelVolts = 0.5;

StreamAcqSettings settingsFor(const RunCase& c, const device::Calibration& cal) {
    StreamAcqSettings s;
    for (int ch = 0; ch < c.channels; ++ch) {
        s.Enabled[ch] = 1;
        s.Range[ch] = kRange;
    }
    s.Range[8] = 3;
    s.Rate = 20000;
    s.Interval = 5000;
    s.PreTrigger = 200;
    s.Edge = 1;
    s.TriggerKind = static_cast<std::uint8_t>(c.trigger);
    s.TriggerChannel = 0;
    s.Level1 = device::VoltsToCode(cal, kRange, 0, kLevelVolts, device::ConverterPath::First, true);
    s.Level2 =
        device::VoltsToCode(cal, kRange, 0, kLevelVolts, device::ConverterPath::Second, true);
    s.LogicWord = static_cast<std::uint16_t>((device::VoltsToProbeCode(cal, 3, 2.5) & 0xFFFC) | 1 |
                                             (c.lAnalogue ? 2 : 0));
    return s;
}

// The code of value v (sample v / n, position v mod n) as the stream bytes carry it, and
// whether it is one of the cut codes of an L-carrying pair.
struct Code {
    std::uint32_t code;
    bool path1;
    bool cut;
};

Code codeOf(const std::vector<std::uint8_t>& b, const StreamAcqSettings& h, std::uint64_t v) {
    const std::uint64_t k = v / 2;
    const std::uint8_t* step = &b[3 * k];
    const bool path1 = v % 2 == 0;
    const std::uint64_t g = lGroup(h);
    const std::uint64_t phase = (h.LogicWord >> 2) & 0x3F;
    const bool carriesL = lAnalogue(h) && (k + g + 1 - phase % g) % g == 0;
    if (carriesL)
        return {std::uint32_t{path1 ? step[0] : step[2]} << 8, path1, true};
    if (path1)
        return {std::uint32_t{step[0]} << 8 | (std::uint32_t{step[4]} & 0x0F) << 4, true, false};
    const std::uint32_t mask = lAnalogue(h) ? 0xFFF0 : 0xFFE0;
    return {(std::uint32_t{step[2]} << 8 | step[4]) & mask, false, false};
}

class RecorderRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(RecorderRun, RecordingDecodesToTheGeneratedStream) {
    const RunCase& c = GetParam();
    SimRig rig;
    const device::Calibration& cal = rig.session->calibration();
    StreamRecorder recorder(rig.session->link(), smallRing());
    StreamAcqSettings settings = settingsFor(c, cal);
    const auto swap = rig.folder / "Swap.swp";
    const StreamSummary summary = recordUntil(recorder, settings, rig, swap, 400000);

    EXPECT_EQ(summary.end, StreamEnd::Stopped);
    EXPECT_EQ(summary.streamResult, kStreamOk);
    EXPECT_FALSE(streamEndMessage(summary.end, summary.readError, summary.writeError,
                                  summary.streamResult, swap));
    EXPECT_GE(summary.settings.RecordedBytes, 400000u);
    EXPECT_EQ(summary.triggerPos % summary.settings.FrameBytes == 0 ||
                  summary.settings.ActiveCount % 2 == 0,
              true);
    expectGeneratedStream(rig, summary, swap);

    // Saved and read back as a recording file, then decoded whole.
    const auto out = rig.folder / "run.hk";
    ASSERT_TRUE(saveStream(swap, summary.settings, out).ok());
    auto loaded = readRecording(out);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const StreamAcqSettings& h = loaded->streamHeader;
    EXPECT_EQ(h, summary.settings) << "the L phase and the counts reach the saved header";
    FileStreamSource source(*loaded->source, loaded->dataOffset, h.RecordedBytes);
    SampleRequest request;
    request.Settings = &h;
    request.Source = &source;
    request.From = 0;
    request.To = h.RecordedSamples;
    DecodedSamples decoded;
    ASSERT_TRUE(DecodeSamples(request, decoded).ok());
    ASSERT_EQ(request.Count, h.RecordedSamples);

    const auto bytes = test::readBytes(swap);
    const unsigned n = h.ActiveCount;
    std::uint64_t compared = 0;
    for (std::uint64_t i = 0; i < request.Count; ++i) {
        for (unsigned m = 0; m < n; ++m) {
            const Code code = codeOf(bytes, h, i * n + m);
            if (code.cut)
                continue; // the decoder may keep the previous full code there
            const double gain = code.path1 ? h.Gain1[m] : h.Gain2[m];
            const double offset = code.path1 ? h.Offset1[m] : h.Offset2[m];
            const double expected = code.code * gain + offset;
            ASSERT_NEAR(decoded.Values[m * request.Count + i], expected, std::abs(gain) * 32)
                << "sample " << i << " position " << m;
            ++compared;
        }
    }
    EXPECT_GT(compared, request.Count * n / 3);

    if (c.trigger == TriggerKind::Level) {
        // The level crossing of the trigger channel lands at the pre-trigger sample (one later
        // when it was seen on path 2 of an odd channel count).
        const auto volts = [&](std::uint64_t i) {
            return decoded.Values[i];
        };
        const std::uint64_t p = h.PreTrigger;
        const bool atP = volts(p - 1) <= kLevelVolts + 0.1 && volts(p) > kLevelVolts - 0.1;
        const bool atNext = volts(p) <= kLevelVolts + 0.1 && volts(p + 1) > kLevelVolts - 0.1;
        EXPECT_TRUE(atP || atNext) << volts(p - 1) << " " << volts(p) << " " << volts(p + 1);
    }
    if (c.lAnalogue) {
        // Every L state is an L sample the simulator sent, never low bits of a channel code.
        std::set<std::uint8_t> sent;
        const std::uint64_t g = lGroup(h), phase = (h.LogicWord >> 2) & 0x3F;
        for (std::uint64_t k = 0; 3 * k + 4 < bytes.size(); ++k) {
            if ((k + g + 1 - phase % g) % g == 0)
                sent.insert(bytes[3 * k + 4]);
        }
        for (std::uint8_t state : decoded.LStates)
            ASSERT_TRUE(sent.contains(state)) << int{state};
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, RecorderRun, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace harvik::acquisition
