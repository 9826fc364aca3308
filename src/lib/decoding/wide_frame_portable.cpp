// Builds without the vector frame loop (processors other than x86, or the loop switched off):
// no frame is taken here, so every frame goes through the portable loop.

#include "decoding/frame_decoder.h"

namespace harvik {

// Returns a constant false for every processor, so a caller that tests it before dispatch never
// reaches the decoders below.
bool vectorFrameLoopAvailable() {
    return false;
}

// Every parameter is unnamed because none is read; each instantiation returns 0 for any input,
// matching the header's statement that no frame is taken here.
template <std::uint32_t Path2Mask, bool PlainL>
std::uint64_t decodeWideFrames(unsigned, const std::uint8_t*, const std::uint8_t*, std::uint64_t,
                               std::uint64_t, const LaneCoefficients&, const OutputRows&) {
    return 0;
}

// Returns a value-initialised result for any window, shape, positions, flag and coefficients, so
// nothing is decoded through this path either.
WideLAnalogueFrames decodeWideLAnalogueFrames(const StreamWindow&, const StreamShape&,
                                              std::uint64_t, std::uint64_t, bool,
                                              const LaneCoefficients&, const OutputRows&) {
    return {};
}

// These explicit instantiations give translation units that see only the template's declaration a
// definition to link against; a mask and flag pair not among these three has none.
template std::uint64_t decodeWideFrames<kPlainPath2Mask, true>(unsigned, const std::uint8_t*,
                                                               const std::uint8_t*, std::uint64_t,
                                                               std::uint64_t,
                                                               const LaneCoefficients&,
                                                               const OutputRows&);
template std::uint64_t decodeWideFrames<kPlainPath2Mask, false>(unsigned, const std::uint8_t*,
                                                                const std::uint8_t*, std::uint64_t,
                                                                std::uint64_t,
                                                                const LaneCoefficients&,
                                                                const OutputRows&);
// The L-analogue mask is instantiated only with the second flag false.
template std::uint64_t decodeWideFrames<kLAnaloguePath2Mask, false>(unsigned, const std::uint8_t*,
                                                                    const std::uint8_t*,
                                                                    std::uint64_t, std::uint64_t,
                                                                    const LaneCoefficients&,
                                                                    const OutputRows&);

} // namespace harvik
