#pragma once
// Recording files for the commands: a file opened as the application opens it, the channels it
// records, and their values in sensor units a block of samples at a time, so that a recording
// of any length is exported in bounded memory.

#include "recordings/hk_recording.h"
#include "recordings/signal_record.h"
#include "sensors/records.h"
#include "util/linear_conversion.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace harvik::cli {

// A recording file with every setting it carries; frame and stream data stay in the file.
struct OpenedRecording {
    SignalRecord record;
    RecordingAttachments attachments;
};

// The reader's message when the file is refused.
Result<OpenedRecording> openRecording(const std::filesystem::path& file);

// Makes frame k (from 1) of a frame recording the one shown.
[[nodiscard]] Status showFrame(OpenedRecording& recording, std::uint64_t k);

// The recorded channels in column order: the analogue channels (0-7) of the sweep or stream
// header in ascending order, then input L (kInputLChannel) for a recorder recording.
std::vector<std::uint8_t> recordedChannels(const SignalRecord& record);

// A channel as the user numbers it: "1" ... "8", or "L".
std::string channelName(std::uint8_t channel);

// The sensor of an analogue channel as the recording defines it; null when the channel has no
// sensor or the recording carries no definition for it.
const sensors::Sensor* sensorOfChannel(const OpenedRecording& recording, std::uint8_t channel);

// Volts to an analogue channel's values: its linear sensor, then its inversion.
LinearConversion channelConversion(const OpenedRecording& recording, std::uint8_t channel);

// Samples per second per channel of the sweep shown or of the stream.
double sampleRate(const SignalRecord& record);

// The values of the recorded channels: volts converted by each channel's linear sensor, and
// negated for an inverted channel, as the chart shows them; input L as its states (0 or 1, or
// the 8-bit sample when input L is recorded as analogue). Reads the sweep shown or the stream
// of the recording, which must outlive it.
class ChannelValues {
public:
    virtual ~ChannelValues() = default;
    static Result<std::unique_ptr<ChannelValues>> open(OpenedRecording& recording);

    const std::vector<std::uint8_t>& channels() const { return channels_; }
    std::uint64_t samples() const { return samples_; }
    // Seconds of sample j from the trigger, on the time axis the chart shows: its distance in
    // samples from the trigger divided by the rate, one rounding only.
    double timeOf(std::uint64_t sample) const {
        return (static_cast<double>(sample) - triggerIndex_) / rate_;
    }
    // The fractional sample at `seconds` on that time axis.
    double indexOf(double seconds) const { return seconds * rate_ + triggerIndex_; }
    // Samples [first, first + count) of every channel, column by column: sample first + i of
    // channels()[c] goes to out[c x count + i]. out holds channels().size() x count values.
    [[nodiscard]] virtual Status read(std::uint64_t first, std::uint64_t count,
                                      std::span<double> out) = 0;

protected:
    // triggerIndex: where the trigger lies, in samples from sample 0.
    ChannelValues(std::vector<std::uint8_t> channels, std::uint64_t samples, double triggerIndex,
                  double rate)
        : channels_(std::move(channels)), samples_(samples), triggerIndex_(triggerIndex),
          rate_(rate) {}

private:
    std::vector<std::uint8_t> channels_;
    std::uint64_t samples_;
    double triggerIndex_;
    double rate_;
};

} // namespace harvik::cli
