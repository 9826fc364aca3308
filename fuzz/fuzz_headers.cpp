// Sweep and stream headers from untrusted bytes: parsing keeps every byte, validation accepts
// only headers whose samples can be read safely, and frame reading never reads out of bounds.

#include "recordings/byte_source.h"
#include "recordings/frame_store.h"
#include "recordings/osc_acq_settings.h"
#include "recordings/stream_acq_settings.h"
#include "recordings/sweep.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

using namespace harvik;

template <class Header> void roundTrip(std::span<const std::uint8_t> bytes, std::size_t size) {
    auto header = Header::parse(bytes);
    if (!header)
        return;
    ByteWriter out;
    header->serialize(out);
    if (out.size() != size || std::memcmp(out.data().data(), bytes.data(), size) != 0)
        __builtin_trap();
}

void sweepSamples(std::span<const std::uint8_t> bytes) {
    auto header = OscAcqSettings::parse(bytes);
    if (!header || !validate(*header))
        return;
    const auto samples = bytes.subspan(kOscAcqSettingsSize);
    for (int channel = 0; channel < 8; ++channel) {
        const auto series = channelVolts(*header, samples, channel);
        if (!series.empty() &&
            sweepVolts(*header, samples, channel, series.size() - 1) != series.back())
            __builtin_trap();
    }
}

// The input is a frame area; the first 8 bytes, when present, give a 64-bit end of frame 1.
void frames(std::span<const std::uint8_t> bytes) {
    std::uint64_t firstEnd = bytes.size();
    if (bytes.size() >= 8)
        std::memcpy(&firstEnd, bytes.data(), 8);
    MemoryByteSource source({bytes.begin(), bytes.end()});
    const FrameTable table({firstEnd, bytes.size()});
    for (std::size_t k = 1; k <= 2; ++k) {
        auto frame = readFrame(source, 0, table, k);
        if (frame && frame->samples.size() != frame->header.TotalBytes)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    roundTrip<OscAcqSettings>(bytes, kOscAcqSettingsSize);
    roundTrip<StreamAcqSettings>(bytes, kStreamAcqSettingsSize);
    sweepSamples(bytes);
    if (auto stream = StreamAcqSettings::parse(bytes))
        (void)validate(*stream);
    frames(bytes);
    return 0;
}
