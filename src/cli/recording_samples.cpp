#include "cli/recording_samples.h"

#include "decoding/decode_samples.h"
#include "decoding/stream_source.h"
#include "recordings/messages.h"
#include "recordings/sensor_conversion.h"
#include "sensors/describe.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace harvik::cli {
namespace {

// How far from a whole number of samples a stored start time may land once multiplied back by
// the rate: far above the rounding of that product, far below any real fraction of a sample.
constexpr double kWholeSampleTolerance = 1e-6;

Error processDataError() {
    return Error::format(std::string(kProcessDataMessage));
}

const ChannelSettings* settingsOf(const SignalRecord& record, std::uint8_t channel) {
    const auto& all = record.channels();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const ChannelSettings& s) { return s.channel == channel; });
    return it != all.end() ? &*it : nullptr;
}

PositionConversions conversionsFor(const OpenedRecording& recording, const ChannelBytes& order,
                                   std::uint8_t activeCount) {
    PositionConversions out{};
    for (std::size_t p = 0; p < activeCount && p < out.size(); ++p)
        out[p] = channelConversion(recording, order[p]);
    return out;
}

// A sweep holds at most 512 KiB of codes: its columns are converted once, whole.
class SweepValues final : public ChannelValues {
public:
    SweepValues(std::vector<std::uint8_t> channels, const Sweep& sweep)
        : ChannelValues(std::move(channels), sweep.header.Length, sweep.header.PreTrigger,
                        sweep.header.Rate),
          header_(sweep.header) {
        for (std::uint8_t channel : this->channels())
            columns_.push_back(channelVolts(header_, sweep.samples, channel));
    }

    Status read(std::uint64_t first, std::uint64_t count, std::span<double> out) override {
        if (out.size() != columns_.size() * count)
            return processDataError();
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const std::vector<double>& column = columns_[c];
            if (first > column.size() || count > column.size() - first)
                return processDataError();
            std::copy_n(column.begin() + static_cast<std::ptrdiff_t>(first), count,
                        out.begin() + static_cast<std::ptrdiff_t>(c * count));
        }
        return {};
    }

private:
    OscAcqSettings header_; // coefficients converted to the channels' values
    std::vector<std::vector<double>> columns_;
};

// The trigger's place in samples from sample 0 when sample 0 lies sigMin seconds from it. The
// stored time is the quotient of a whole number of samples and the rate; that whole number is
// taken back when the product rounds to it.
double triggerIndexOf(double sigMin, double rate) {
    const double samples = -sigMin * rate;
    const double whole = std::nearbyint(samples);
    return std::abs(samples - whole) <= kWholeSampleTolerance ? whole : samples;
}

// Samples per channel the decoder gives for the whole stream: RecordedSamples, or fewer when
// the stream bytes do not hold them all.
Result<std::uint64_t> decodableSamples(const StreamAcqSettings& header, ByteSource& file,
                                       std::uint64_t dataOffset) {
    FileStreamSource source(file, dataOffset, header.RecordedBytes);
    SampleRequest whole;
    whole.Settings = &header;
    whole.Source = &source;
    whole.To = std::numeric_limits<std::int64_t>::max();
    if (auto resolved = resolveRange(whole); !resolved)
        return resolved.failure();
    return whole.Count;
}

// A stream is decoded block by block straight from the recording file.
class StreamValues final : public ChannelValues {
public:
    // `samples`: what the stream bytes hold (see decodableSamples); sigMin: the time of sample
    // 0, which a cut recording sets to 0 whatever its header's pre-trigger says.
    StreamValues(std::vector<std::uint8_t> channels, std::uint64_t samples,
                 const StreamAcqSettings& header, ByteSource& file, std::uint64_t dataOffset,
                 double sigMin)
        : ChannelValues(std::move(channels), samples, triggerIndexOf(sigMin, header.Rate),
                        header.Rate),
          header_(header), source_(file, dataOffset, header.RecordedBytes) {}

    Status read(std::uint64_t first, std::uint64_t count, std::span<double> out) override {
        if (out.size() != channels().size() * count)
            return processDataError();
        SampleRequest request;
        request.Settings = &header_;
        request.Source = &source_;
        request.From = static_cast<std::int64_t>(first);
        request.To = static_cast<std::int64_t>(first + count);
        if (auto decoded = DecodeSamples(request, decoded_); !decoded)
            return decoded;
        if (request.First != first || request.Count != count)
            return processDataError();
        for (std::size_t c = 0; c < channels().size(); ++c) {
            const auto to = out.begin() + static_cast<std::ptrdiff_t>(c * count);
            if (channels()[c] == kInputLChannel) {
                std::copy_n(decoded_.LStates.begin(), count, to);
                continue;
            }
            const std::uint64_t from = ValuesIndexOfChannel(channels()[c], request);
            std::copy_n(decoded_.Values.begin() + static_cast<std::ptrdiff_t>(from), count, to);
        }
        return {};
    }

private:
    StreamAcqSettings header_; // coefficients converted to the channels' values
    FileStreamSource source_;
    DecodedSamples decoded_; // reused from block to block
};

} // namespace

Result<OpenedRecording> openRecording(const std::filesystem::path& file) {
    auto loaded = readRecording(file);
    if (!loaded)
        return loaded.failure();
    OpenedRecording out;
    // The record starts empty, so every setting of the file is taken as it stands.
    ApplyOptions options;
    options.modes.rmAxisSecPrm = true;
    auto attachments = applyTo(out.record, std::move(*loaded), options);
    if (!attachments)
        return attachments.failure();
    out.attachments = std::move(*attachments);
    return out;
}

Status showFrame(OpenedRecording& recording, std::uint64_t k) {
    SignalRecord& record = recording.record;
    if (record.kind() != RecordingKind::Frames)
        return Error::badInput("--frame: " + recording.record.sourceFile().string() +
                               " is not a frame recording");
    if (!record.frames().contains(k))
        return Error::badInput("--frame: the recording has frames 1 to " +
                               std::to_string(record.frames().count()));
    return record.showFrame(k);
}

std::vector<std::uint8_t> recordedChannels(const SignalRecord& record) {
    const bool stream = record.kind() == RecordingKind::Recorder;
    ChannelBytes enabled{};
    if (stream)
        enabled = record.streamHeader().Enabled;
    else if (record.sweep())
        enabled = record.sweep()->header.Enabled;
    std::vector<std::uint8_t> out;
    for (std::uint8_t c = 0; c < enabled.size(); ++c)
        if (enabled[c] != 0)
            out.push_back(c);
    if (stream)
        out.push_back(kInputLChannel);
    return out;
}

std::string channelName(std::uint8_t channel) {
    return channel == kInputLChannel ? "L" : std::to_string(channel + 1);
}

const sensors::Sensor* sensorOfChannel(const OpenedRecording& recording, std::uint8_t channel) {
    const ChannelSettings* settings = settingsOf(recording.record, channel);
    if (channel == kInputLChannel || settings == nullptr || settings->sensorId.empty())
        return nullptr;
    const auto& sensors = recording.attachments.definitions.sensors;
    const auto it = std::find_if(sensors.begin(), sensors.end(), [&](const sensors::Sensor& s) {
        return s.id == settings->sensorId;
    });
    return it != sensors.end() ? &*it : nullptr;
}

LinearConversion channelConversion(const OpenedRecording& recording, std::uint8_t channel) {
    LinearConversion c;
    if (const sensors::Sensor* sensor = sensorOfChannel(recording, channel))
        c = sensors::conversionOf(*sensor).value_or(c);
    if (const ChannelSettings* settings = settingsOf(recording.record, channel);
        settings != nullptr && settings->inverted)
        c = {-c.k, -c.b};
    return c;
}

double sampleRate(const SignalRecord& record) {
    if (record.kind() == RecordingKind::Recorder)
        return record.streamHeader().Rate;
    return record.sweep() ? record.sweep()->header.Rate : 0.0;
}

Result<std::unique_ptr<ChannelValues>> ChannelValues::open(OpenedRecording& recording) {
    SignalRecord& record = recording.record;
    std::vector<std::uint8_t> channels = recordedChannels(record);
    if (record.kind() == RecordingKind::Recorder) {
        const StreamAcqSettings& h = record.streamHeader();
        auto file = record.dataSource();
        if (!file)
            return file.failure();
        auto samples = decodableSamples(h, **file, record.dataOffset());
        if (!samples)
            return samples.failure();
        const StreamAcqSettings converted =
            withSensorConversion(h, conversionsFor(recording, h.Order, h.ActiveCount));
        return std::unique_ptr<ChannelValues>(
            std::make_unique<StreamValues>(std::move(channels), *samples, converted, **file,
                                           record.dataOffset(), record.values().SigMin));
    }
    if (!record.sweep())
        return processDataError();
    Sweep sweep = *record.sweep();
    sweep.header = withSensorConversion(
        sweep.header, conversionsFor(recording, sweep.header.Order, sweep.header.ActiveCount));
    return std::unique_ptr<ChannelValues>(
        std::make_unique<SweepValues>(std::move(channels), sweep));
}

} // namespace harvik::cli
