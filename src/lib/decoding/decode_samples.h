#pragma once
// Decoding any sample range of a recorded stream into calibrated values (volts, or the unit of
// each channel's sensor) and a per-sample state of input L.
//
// A caller fills a SampleRequest, sizes its outputs from resolveRange (or lets DecodedSamples
// size them), and calls DecodeSamples. The request may be reused: outputs are written in place.

#include "decoding/stream_source.h"
#include "recordings/acq_fields.h"
#include "recordings/stream_acq_settings.h"
#include "util/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace harvik {

enum class SampleRangeMode : std::uint8_t {
    Indices = 0,   // [From, To)
    Fractions = 1, // FromFraction, ToFraction of the whole, widened by 10 samples each way
    LastCount = 2, // the last To samples
};

struct SampleRequest {
    const StreamAcqSettings* Settings = nullptr; // the recording's stream header
    StreamSource* Source = nullptr;              // memory, the file being written, or a file
    std::uint64_t TotalOverride = 0;             // samples per channel; 0: from the recording
    SampleRangeMode RangeMode = SampleRangeMode::Indices;
    std::int64_t From = 0, To = 0; // sample indices; To is the count in LastCount mode
    double FromFraction = 0, ToFraction = 0;
    PositionValues SensorGain{};   // per channel number 0-7; 0: no sensor scaling
    PositionValues SensorOffset{}; // per channel number 0-7
    ChannelBytes Invert{};         // per position in Order: non-zero negates the values

    // Out: the decoded range [First, Last) and its length.
    std::uint64_t First = 0, Last = 0, Count = 0;
};

// Where the decoded samples go. Values: at least Count x n entries, position-major (the value of
// sample First + i at position m is Values[m x Count + i]). LStates: Count entries, or empty
// when they are not wanted; plain streams give 0 or 1, L-analogue streams the 8-bit L sample.
struct SampleOutput {
    std::span<double> Values;
    std::span<std::uint8_t> LStates;
};

// Outputs owned by the caller and sized by DecodeSamples; their storage is reused from one call
// to the next, and a failed call leaves them empty.
struct DecodedSamples {
    std::vector<double> Values;
    std::vector<std::uint8_t> LStates;
};

// Checks the header and sets First, Last and Count; an empty range is an error.
[[nodiscard]] Status resolveRange(SampleRequest& request);

[[nodiscard]] Status DecodeSamples(SampleRequest& request, SampleOutput output);
[[nodiscard]] Status DecodeSamples(SampleRequest& request, DecodedSamples& output);

// The channel's (0-7) position in Order; 0 when it is not recorded.
unsigned PositionOfChannel(unsigned channel, const SampleRequest& request);
// Index of the channel's first value in Values after a decode.
std::uint64_t ValuesIndexOfChannel(unsigned channel, const SampleRequest& request);

} // namespace harvik
