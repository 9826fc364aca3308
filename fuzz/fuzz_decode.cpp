// Stream decoding of untrusted headers and bytes: a header that passes validation decodes any
// range without reading out of bounds, and a range equals the same slice of a larger range.
// Input: a 329-byte stream header, two bytes choosing the range, then the stream bytes.

#include "decoding/decode_samples.h"
#include "decoding/stream_source.h"
#include "recordings/stream_acq_settings.h"

#include <cstdint>
#include <span>

using namespace harvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto header = StreamAcqSettings::parse(bytes);
    if (!header || bytes.size() < kStreamAcqSettingsSize + 2)
        return 0;
    const std::uint8_t from = bytes[kStreamAcqSettingsSize];
    const std::uint8_t length = bytes[kStreamAcqSettingsSize + 1];
    const auto stream = bytes.subspan(kStreamAcqSettingsSize + 2);
    MemoryStreamSource source(stream, stream.size());

    SampleRequest whole;
    whole.Settings = &*header;
    whole.Source = &source;
    whole.From = 0;
    whole.To = from + length + 1;
    DecodedSamples all;
    if (!DecodeSamples(whole, all).ok())
        return 0;

    SampleRequest part = whole;
    part.From = from;
    DecodedSamples some;
    if (!DecodeSamples(part, some).ok())
        return 0;
    const std::uint64_t n = header->ActiveCount;
    for (std::uint64_t m = 0; m < n; ++m)
        for (std::uint64_t i = 0; i < part.Count; ++i)
            // Bitwise: NaN offsets cannot pass validation, so equal codes give equal values.
            if (some.Values[m * part.Count + i] != all.Values[m * whole.Count + part.First + i])
                __builtin_trap();
    for (std::uint64_t i = 0; i < part.Count; ++i)
        if (some.LStates[i] != all.LStates[part.First + i])
            __builtin_trap();
    return 0;
}
