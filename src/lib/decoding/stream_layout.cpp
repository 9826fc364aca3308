#include "decoding/stream_layout.h"

namespace harvik {

std::uint64_t RecordedSamples(const StreamAcqSettings& settings, std::uint64_t bytes) {
    const std::uint64_t frame = settings.FrameBytes;
    if (frame == 0)
        return 0;
    // Whole frames hold two samples of every channel; the last frame is counted sample by
    // sample, because its final pair needs the low-bits byte of the step after it.
    const std::uint64_t full = bytes < frame ? 0 : frame * (bytes / frame - 1);
    std::uint64_t extra = 0;
    if (bytes >= frame + full + settings.PairBytes)
        extra = 3;
    else if (bytes >= full + settings.FrameBytesPlus2)
        extra = 2;
    else if (bytes >= full + settings.PairBytes)
        extra = 1;
    return 2 * (full / frame) + extra;
}

} // namespace harvik
