#pragma once
// The simulated device in fast timing as harvik-cli record starts it, and checks that a
// recording holds the simulator's own signal: a sweep within one code of what the simulator's
// converter made at each tick of the capture, a stream byte for byte.

#include "device/device_session.h"
#include "recordings/hk_recording.h"
#include "sim/capture.h"
#include "sim/converter.h"
#include "sim/make_simulated_device.h"
#include "sim/sample_memory.h"
#include "sim/stream_source.h"
#include "sim/wire_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace harvik::cli {

// A simulated device in fast timing, started as the command starts it.
struct FastDevice {
    FastDevice() {
        sim::SimOptions options;
        options.timing = sim::Timing::Fast;
        device = std::move(sim::makeSimulatedDevice(options).value());
        session = std::make_unique<device::DeviceSession>(*device, [](int) {});
        EXPECT_TRUE(session->start().open.ok());
    }
    // The accepted commands of one frame class and code, in order.
    std::vector<sim::LoggedCommand> accepted(std::uint8_t frameClass, std::uint8_t code) const {
        std::vector<sim::LoggedCommand> out;
        for (const sim::LoggedCommand& c : device->commandLog())
            if (c.accepted && c.frameClass == frameClass && c.code == code)
                out.push_back(c);
        return out;
    }

    std::unique_ptr<sim::SimulatedDevice> device;
    std::unique_ptr<device::DeviceSession> session;
};

constexpr std::uint8_t kScopeClass = 7, kScopeCode = 11; // oscilloscope start
constexpr std::uint8_t kStreamClass = 8, kStreamCode = 12;

// Where the simulator's sampling of a scope start command puts word w of a sweep: the device
// converts one multiplexer step a tick of its sample clock, a word per converter path.
// Argument bytes of the command: the converter mode at 0, the clock reload at 9-10 (big-endian),
// the range word at 24-27.
class ScopeSignal {
public:
    ScopeSignal(const sim::LoggedCommand& command, const OscAcqSettings& header)
        : command_(command), header_(header), signals_(sim::EngineSignals(scenario())),
          calibration_(sim::SimCalibration::typical()),
          converter_{signals_, calibration_,
                     sim::decodeRangeWord(std::span<const std::uint8_t, 4>(&command.args[24], 4))},
          tickHz_(sim::kTimebaseHz / sim::timerDivisor(static_cast<std::uint16_t>(
                                         command.args[9] << 8 | command.args[10]))),
          wordsPerTick_(command.args[0] == 0 ? 1 : 2) {}

    static sim::EngineScenario scenario() { return sim::parseScenario("idle4").value(); }

    // The 12-bit code the simulator made for word w when the sweep starts at tick0; none for
    // padding words.
    std::optional<int> code(std::int64_t tick0, std::size_t w) const {
        const std::size_t p = w % header_.GroupSize;
        if (p >= header_.ActiveCount)
            return std::nullopt;
        const int path = static_cast<int>(w % wordsPerTick_) + 1;
        const std::int64_t tick = tick0 + static_cast<std::int64_t>(w / wordsPerTick_);
        double t = command_.time + static_cast<double>(tick) / tickHz_;
        if (path == 2 && header_.DoubleRate)
            t += 0.5 / tickHz_;
        return converter_.channel(path, header_.Order[p], t) >> 4;
    }

    // The sweep start, from a page of pre-trigger ticks before the command to the end of the
    // device's trigger search, at which the most words (all, when the sweep is the
    // simulator's) lie within one code of `recorded`; a smooth signal matches a prefix at many.
    std::int64_t bestStart(const std::vector<int>& recorded) const {
        const auto last =
            static_cast<std::int64_t>((sim::triggerSearchSeconds(signals_) + 0.01) * tickHz_);
        std::int64_t best = 0;
        std::size_t bestMatch = 0;
        for (std::int64_t tick0 = -std::int64_t{sim::kPageBytes}; tick0 <= last; ++tick0) {
            const std::size_t match = mismatch(tick0, recorded);
            if (match > bestMatch) {
                best = tick0;
                bestMatch = match;
                if (match == recorded.size())
                    break;
            }
        }
        return best;
    }

    // The first word more than one code away from the simulator's; size when none.
    std::size_t mismatch(std::int64_t tick0, const std::vector<int>& recorded) const {
        for (std::size_t w = 0; w < recorded.size(); ++w) {
            const auto expected = code(tick0, w);
            if (expected && std::abs(*expected - recorded[w]) > 1)
                return w;
        }
        return recorded.size();
    }

private:
    const sim::LoggedCommand& command_;
    const OscAcqSettings& header_;
    sim::EngineSignals signals_;
    sim::SimCalibration calibration_;
    sim::Converter converter_;
    double tickHz_;
    std::size_t wordsPerTick_;
};

inline void expectSimulatorSweep(const Sweep& sweep, const sim::LoggedCommand& command) {
    std::vector<int> recorded(sweep.samples.size() / 2);
    for (std::size_t w = 0; w < recorded.size(); ++w)
        recorded[w] = (sweep.samples[2 * w] << 8 | sweep.samples[2 * w + 1]) >> 4;
    const ScopeSignal signal(command, sweep.header);
    const std::size_t bad = signal.mismatch(signal.bestStart(recorded), recorded);
    EXPECT_EQ(bad, recorded.size()) << "word " << bad << " of " << recorded.size();
}

// The recording's stream is the simulator's stream from some point on (from its start
// without a trigger), byte for byte.
inline void expectSimulatorStream(const LoadedRecording& loaded,
                                  const sim::LoggedCommand& command) {
    const StreamAcqSettings& h = loaded.streamHeader;
    std::vector<std::uint8_t> recorded(h.RecordedBytes);
    ASSERT_TRUE(readExactAt(*loaded.source, loaded.dataOffset, recorded).ok());
    const sim::EngineSignals signals(ScopeSignal::scenario());
    const auto stream = sim::StreamSource::start(command.args, signals,
                                                 sim::SimCalibration::typical(), command.time);
    ASSERT_TRUE(stream.ok());
    const auto lead =
        static_cast<std::size_t>(stream->bytesPerSecond() * sim::triggerSearchSeconds(signals));
    std::vector<std::uint8_t> generated(lead + recorded.size());
    stream->read(0, generated);
    const std::size_t probe = std::min<std::size_t>(recorded.size(), 4096);
    const auto at = std::search(generated.begin(), generated.end(), recorded.begin(),
                                recorded.begin() + static_cast<std::ptrdiff_t>(probe));
    ASSERT_NE(at, generated.end()) << "the stream's first bytes are not the simulator's";
    if (h.TriggerKind == 0) {
        EXPECT_EQ(at, generated.begin());
    }
    EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), at)) << "a byte lost or repeated";
}

} // namespace harvik::cli
