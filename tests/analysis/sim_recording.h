#pragma once
// A recorder recording made from sampled signals: one channel (8 unless told) in the stream, input
// L as its bits, 12-bit codes over +-20 V, as the device would have streamed them; and a .hk file
// of it written by the program's writer, for the command-line test.

#include "recordings/hk_recording.h"
#include "recordings/stream_acq_settings.h"
#include "util/rounding.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace harvik::testing {

inline constexpr std::uint8_t kSecondaryChannel = 7; // shown as "8"
inline constexpr double kSpanVolts = 40;             // codes cover -20 ... +20 V

struct SimStream {
    StreamAcqSettings header;
    std::vector<std::uint8_t> bytes;
};

inline std::uint16_t codeOf(double volts) {
    const double code = roundEven((volts + kSpanVolts / 2) / kSpanVolts * 65536.0);
    return static_cast<std::uint16_t>(std::clamp(code, 0.0, 65535.0));
}

// One channel: pair k holds samples 2k (path 1) and 2k + 1 (path 2) and carries the L bit.
inline SimStream encodeStream(std::span<const double> volts, std::span<const std::uint8_t> l,
                              double rate, std::uint8_t channel = kSecondaryChannel) {
    SimStream s;
    StreamAcqSettings& h = s.header;
    h.ActiveCount = 1;
    h.Enabled[channel] = 1;
    h.Order[0] = channel;
    h.Rate = rate;
    h.FrameBytes = frameBytesFor(1);
    h.FrameBytesPlus2 = h.FrameBytes + 2;
    h.PairBytes = pairBytesFor(1);
    h.BlockBytes = 4096;
    h.TriggerChannel = channel;
    h.Gain1[0] = h.Gain2[0] = kSpanVolts / 65536.0;
    h.Offset1[0] = h.Offset2[0] = -kSpanVolts / 2;
    const std::size_t pairs = volts.size() / 2;
    s.bytes.assign(3 * pairs + 2, 0);
    for (std::size_t k = 0; k < pairs; ++k) {
        const std::uint16_t c1 = codeOf(volts[2 * k]) & 0xFFF0;
        const std::uint16_t c2 = codeOf(volts[2 * k + 1]) & 0xFFE0;
        const bool mark = l[2 * k] != 0 || l[2 * k + 1] != 0;
        s.bytes[3 * k] = static_cast<std::uint8_t>(c1 >> 8);
        s.bytes[3 * k + 2] = static_cast<std::uint8_t>(c2 >> 8);
        s.bytes[3 * k + 4] =
            static_cast<std::uint8_t>((c2 & 0xE0) | (mark ? 0x10 : 0) | ((c1 >> 4) & 0x0F));
    }
    h.RecordedSamples = static_cast<std::uint32_t>(2 * pairs);
    h.RecordedBytes = static_cast<std::uint32_t>(s.bytes.size());
    return s;
}

inline Status saveStream(const std::filesystem::path& path, const SimStream& s) {
    SignalRecord record;
    ChannelSettings secondary;
    secondary.channel = s.header.Order[0];
    secondary.caption = "ВВ";
    ChannelSettings l;
    l.channel = kInputLChannel;
    record.channels() = {secondary, l};
    record.values().SigMin = 0;
    record.values().SigMax = (s.header.RecordedSamples - 1) / s.header.Rate;
    record.setStreamHeader(s.header);
    record.openedFile(RecordingKind::Recorder, "sim.hk",
                      std::make_unique<MemoryByteSource>(s.bytes), 0);
    return writeRecording(path, record, {});
}

} // namespace harvik::testing
