#pragma once
// Frame areas for the tests: each frame a valid sweep header and its sample bytes.

#include "header_samples.h"
#include "recordings/frame_store.h"

#include <cstdint>
#include <vector>

namespace harvik::testing {

inline Sweep sampleFrame(std::uint8_t activeCount, std::uint32_t length, std::uint8_t fill) {
    Sweep sweep{validSweepHeader(activeCount, length), {}};
    sweep.samples.resize(sweep.header.TotalBytes);
    for (std::size_t i = 0; i < sweep.samples.size(); ++i)
        sweep.samples[i] = static_cast<std::uint8_t>(fill + i);
    return sweep;
}

inline void appendFrame(std::vector<std::uint8_t>& area, FrameTable& table, const Sweep& sweep) {
    ByteWriter out;
    sweep.header.serialize(out);
    out.bytes(sweep.samples);
    area.insert(area.end(), out.data().begin(), out.data().end());
    table.append(area.size());
}

} // namespace harvik::testing
