#pragma once
// Continuous streaming (code 12). The device converts one multiplexer step per tick of its pair
// clock and sends 3 bytes a pair: the path-1 high byte, the low bits of the previous pair, the
// path-2 high byte. The low-bits byte holds path 1's four low bits, the input-L bit (bit 4) and
// path 2's three low bits; in L-analogue mode it holds path 2's four low bits instead of the L bit,
// and every g-th pair (g from the logic word) carries an 8-bit sample of input L there, its own
// channel codes cut to their high bytes.
//
// The engine repeats itself every cycle, so the stream is made once for a whole number of cycles
// (about two seconds) when streaming starts and then served from that loop.

#include "sim/converter.h"
#include "util/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace harvik::sim {

class StreamSource {
public:
    // `args` are the 21 argument bytes of code 12; the stream starts at device time startTime.
    [[nodiscard]] static Result<StreamSource> start(std::span<const std::uint8_t> args,
                                                    const EngineSignals& signals,
                                                    const SimCalibration& calibration,
                                                    double startTime);

    double startTime() const { return startTime_; }
    double bytesPerSecond() const { return 3 * pairHz_; }
    // Copies the stream bytes from `offset` (counted from the stream's start) on.
    void read(std::uint64_t offset, std::span<std::uint8_t> out) const;

private:
    std::vector<std::uint8_t> loop_;
    double pairHz_ = 0;
    double startTime_ = 0;
};

} // namespace harvik::sim
