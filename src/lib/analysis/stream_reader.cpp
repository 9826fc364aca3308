/*
 * Reads one sample range of a recorder stream for the analysis. Each read builds a decode request
 * for [first, first + count) from the stored header, source and announced total, and decodes it
 * into the reused decoded_ buffer. It then copies the negative channel, the positive channel when
 * one is set, and the input L states into the caller's block.
 */
#include "analysis/stream_reader.h"

#include <algorithm>

namespace harvik::analysis {

StreamSampleReader::StreamSampleReader(const StreamAcqSettings& header, StreamSource& source,
                                       std::uint8_t negative, std::optional<std::uint8_t> positive,
                                       bool sync, std::uint64_t total)
    : header_(header), source_(source), negative_(negative), positive_(positive), sync_(sync),
      total_(total) {}

Status StreamSampleReader::read(std::uint64_t first, std::uint64_t count, ChannelBlock& out) {
    SampleRequest request;
    request.Settings = &header_;
    request.Source = &source_;
    request.TotalOverride = total_;
    request.From = static_cast<std::int64_t>(first);
    request.To = static_cast<std::int64_t>(first + count);
    if (auto decoded = DecodeSamples(request, decoded_); !decoded)
        return decoded;
    // The decoder can settle on another range than the one asked for, and the caller needs exactly
    // count samples of each channel, so a mismatch is an error.
    if (request.First != first || request.Count != count)
        return Error::internal("short read");
    const auto copyChannel = [&](std::uint8_t channel, std::vector<double>& to) {
        const auto from = static_cast<std::ptrdiff_t>(ValuesIndexOfChannel(channel, request));
        to.assign(decoded_.Values.begin() + from,
                  decoded_.Values.begin() + from + static_cast<std::ptrdiff_t>(count));
    };
    copyChannel(negative_, out.negative);
    if (positive_)
        copyChannel(*positive_, out.positive);
    else
        out.positive.clear();
    if (sync_)
        out.sync.assign(decoded_.LStates.begin(), decoded_.LStates.end());
    else
        out.sync.clear();
    return {};
}

} // namespace harvik::analysis
