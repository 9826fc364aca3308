#pragma once
// The analysis reads a recorder stream through the stream decoder: the negative (and positive)
// channel in physical units and the states of input L, for any sample range.

#include "analysis/analysis_run.h"
#include "decoding/decode_samples.h"

namespace harvik::analysis {

class StreamSampleReader final : public SampleReader {
public:
    // header: the recording's stream header with the sensor conversion of its channels already
    // applied; channels 0-7. total: samples the recording holds now.
    StreamSampleReader(const StreamAcqSettings& header, StreamSource& source, std::uint8_t negative,
                       std::optional<std::uint8_t> positive, bool sync, std::uint64_t total);

    // A growing recording announces more samples.
    void setTotal(std::uint64_t total) { total_ = total; }
    std::uint64_t available() override { return total_; }
    Status read(std::uint64_t first, std::uint64_t count, ChannelBlock& out) override;

private:
    StreamAcqSettings header_;
    StreamSource& source_;
    std::uint8_t negative_;
    std::optional<std::uint8_t> positive_;
    bool sync_;
    std::uint64_t total_;
    DecodedSamples decoded_;
};

} // namespace harvik::analysis
