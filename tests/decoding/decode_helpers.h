/*
 * Runs DecodeSamples over a byte vector held in memory for the tests. decodeRange decodes samples
 * from to to and returns the request together with the output. Decoded::value then reads one
 * channel position's value, since Values holds each position's Count values one after another.
 */
#pragma once
// Decoding a byte vector held in memory, for the tests.

#include "decoding/decode_samples.h"
#include "decoding/stream_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace harvik::testing {

struct Decoded {
    SampleRequest request;
    DecodedSamples out;

    double value(unsigned position, std::uint64_t i) const {
        return out.Values.at(position * request.Count + i);
    }
};

inline Decoded decodeRange(const std::vector<std::uint8_t>& stream, const StreamAcqSettings& h,
                           std::int64_t from, std::int64_t to) {
    MemoryStreamSource source(stream, stream.size());
    Decoded d;
    d.request.Settings = &h;
    d.request.Source = &source;
    d.request.From = from;
    d.request.To = to;
    const Status status = DecodeSamples(d.request, d.out);
    EXPECT_TRUE(status.ok()) << status.error();
    // Source points at the local source, which dies on return, so it is cleared. Settings still
    // points at the caller's h, so h must outlive the returned Decoded.
    d.request.Source = nullptr;
    return d;
}

} // namespace harvik::testing
