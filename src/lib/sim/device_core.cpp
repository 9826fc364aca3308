/*
 * Routes each control transfer by its frame class. Plain commands drive the auxiliary controller,
 * memory writes fill sample memory, queries queue an answer stamped with the time it becomes
 * ready, and stream starts replace the active stream. Bulk reads drain queued answers oldest first
 * and fall back to stream bytes only when none is waiting. Every transfer is logged, accepted or
 * not, and lastStream rebuilds a stream from that log. reset drops answers, the stream and the
 * line but keeps sample memory and the log.
 */
#include "sim/device_core.h"

#include "sim/capture.h"
#include "sim/command_frame.h"

#include <algorithm>
#include <cstring>

namespace harvik::sim {
namespace {

enum class Code : std::uint8_t {
    MemoryWrite = 2,
    ReadMemory = 3,
    SetRanges = 4,
    StartProbe = 10,
    StartScope = 11,
    StartStream = 12,
    BridgeOn = 13,
    BridgeOff = 15,
    AuxReset = 16,
    LineSend = 18,
    LineReceive = 21,
    LineStatus = 23,
    ReadCalibration = 28,
    StopGenerator = 31,
    AuxPass = 32,
    AuxPassLoaded = 33,
    AuxQuery = 34,
};

constexpr std::size_t kMaxMemoryWrite = 64;

bool is(const ReceivedCommand& cmd, FrameClass c) {
    return cmd.frameClass == static_cast<std::uint8_t>(c);
}

Code codeOf(const ReceivedCommand& cmd) {
    return static_cast<Code>(cmd.code);
}

// Answer length a query must ask for; -1 when the query is malformed or unknown.
long expectedAnswer(const ReceivedCommand& cmd) {
    const auto& a = cmd.args;
    switch (codeOf(cmd)) {
    case Code::ReadMemory:
        // A zero length word makes the expected length 0, so such a query must announce 0 bytes,
        // and query then answers with a whole page.
        return a.size() == 5 ? be16(a, 3) : -1;
    case Code::StartProbe:
        return 2;
    case Code::StartScope:
    case Code::LineStatus:
        return 3;
    case Code::LineReceive:
    case Code::ReadCalibration:
    case Code::AuxQuery:
        // These queries repeat their answer length in the first two argument bytes.
        return a.size() >= 2 ? be16(a, 0) : -1;
    default:
        return -1;
    }
}

} // namespace

DeviceCore::DeviceCore(EngineSignals signals, SimCalibration calibration, SimIdentity identity,
                       CalibrationVariant variant)
    : signals_(std::move(signals)), calibration_(calibration), identity_(std::move(identity)),
      variant_(variant) {}

bool DeviceCore::receive(const device::SetupPacket& setup, std::span<const std::uint8_t> data,
                         double now) {
    auto cmd = receiveCommand(setup, data);
    if (!cmd) {
        // A frame that fails to parse is logged with setup byte 1 as its class, code 0 and the raw
        // data stage, marked as stalled.
        log_.push_back({now, setup[1], 0, {data.begin(), data.end()}, false});
        return false;
    }
    const bool accepted = dispatch(cmd.value(), now);
    log_.push_back({now, cmd->frameClass, cmd->code, cmd->args, accepted});
    return accepted;
}

Result<StreamSource> DeviceCore::lastStream() const {
    // Searching from the back finds the latest accepted start, even when a capture or reset has
    // stopped it since; its arrival time becomes the stream's start, so the rebuilt source matches
    // what was sent from byte one.
    const auto started = std::find_if(log_.rbegin(), log_.rend(), [](const LoggedCommand& c) {
        return c.accepted && c.frameClass == static_cast<std::uint8_t>(FrameClass::Stream) &&
               static_cast<Code>(c.code) == Code::StartStream;
    });
    if (started == log_.rend())
        return Error::device("the device took no stream start");
    return StreamSource::start(started->args, signals_, calibration_, started->time);
}

bool DeviceCore::dispatch(const ReceivedCommand& cmd, double now) {
    if (is(cmd, FrameClass::Command))
        return plainCommand(cmd);
    if (is(cmd, FrameClass::Query))
        return query(cmd, now);
    if (is(cmd, FrameClass::MemoryWrite)) {
        // A memory write needs the two-byte address word plus at most 64 data bytes; 66 arguments
        // pass, 67 stall.
        if (codeOf(cmd) != Code::MemoryWrite || cmd.args.size() < 2 ||
            cmd.args.size() - 2 > kMaxMemoryWrite)
            return false;
        memory_.write(0, be16(cmd.args, 0), std::span(cmd.args).subspan(2));
        // The one-byte zero answer is ready at the arrival time.
        answer({0}, now);
        return true;
    }
    if (is(cmd, FrameClass::Stream)) {
        if (codeOf(cmd) != Code::StartStream)
            return false;
        auto stream = StreamSource::start(cmd.args, signals_, calibration_, now);
        if (!stream)
            return false;
        // A new start replaces any running stream and restarts the delivered count, so readyTime
        // measures from the new start time.
        stream_ = std::move(stream.value());
        streamDelivered_ = 0;
        return true;
    }
    // Commands of any other class are accepted.
    return true; // the firmware loader's raw commands: taken and logged
}

bool DeviceCore::plainCommand(const ReceivedCommand& cmd) {
    const auto& a = cmd.args;
    switch (codeOf(cmd)) {
    case Code::SetRanges: // captures and streams carry their own range words
        // Only the argument count is checked; the ranges are not kept.
        return a.size() == 4;
    case Code::BridgeOn:
    case Code::BridgeOff:
        aux_.setBridge(codeOf(cmd) == Code::BridgeOn);
        return true;
    case Code::AuxReset:
        aux_.reset();
        return true;
    case Code::LineSend:
        aux_.sendToLine(a);
        return true;
    case Code::StopGenerator:
        return true;
    case Code::AuxPass: {
        auto nested = nestedSubFrame(a);
        if (!nested)
            return false;
        // With no bytes and no answer this changes nothing: code 2 ignores empty data, and the
        // zero-length answer is discarded.
        aux_.pass(nested->code, {}, 0);
        return true;
    }
    case Code::AuxPassLoaded: {
        if (a.size() < 2)
            return false;
        auto nested = nestedSubFrame(std::span(a).subspan(2));
        if (!nested)
            return false;
        // The first two arguments give how many sample-memory bytes are handed over; the nested
        // sub-frame follows them.
        const std::uint32_t length = be16(a, 0);
        aux_.pass(nested->code, memory_.read(0, 0, length), 0);
        return true;
    }
    default:
        return false;
    }
}

bool DeviceCore::query(const ReceivedCommand& cmd, double now) {
    const long expected = expectedAnswer(cmd);
    if (expected < 0 || expected != cmd.answerLength)
        return false;
    const auto& a = cmd.args;
    switch (codeOf(cmd)) {
    case Code::ReadMemory: {
        const std::uint32_t length = be16(a, 3) == 0 ? kPageBytes : be16(a, 3);
        answer(memory_.read(a[0], be16(a, 1), length), now);
        return true;
    }
    case Code::StartProbe:
    case Code::StartScope:
        return capture(cmd, now);
    case Code::LineStatus:
        answer(aux_.lineStatus(), now);
        return true;
    case Code::LineReceive:
        answer(aux_.receiveFromLine(cmd.answerLength), now);
        return true;
    case Code::ReadCalibration:
        // The Unreadable variant accepts the query but queues no answer, so no calibration bytes
        // come back for it.
        if (variant_ != CalibrationVariant::Unreadable)
            answer(calibrationAnswer(cmd.answerLength), now);
        return true;
    case Code::AuxQuery: {
        auto nested = nestedSubFrame(std::span(a).subspan(2));
        if (!nested)
            return false;
        answer(aux_.pass(nested->code, {}, cmd.answerLength), now);
        return true;
    }
    default:
        return false;
    }
}

bool DeviceCore::capture(const ReceivedCommand& cmd, double now) {
    auto outcome = codeOf(cmd) == Code::StartScope
                       ? runScopeCapture(cmd.args, signals_, calibration_, now, memory_)
                       : runProbeCapture(cmd.args, signals_, calibration_, now, memory_);
    if (!outcome)
        return false;
    // A capture stops any running stream; its answer becomes ready at the capture's end time, and
    // with no trigger the command is accepted with nothing queued.
    stream_.reset();
    if (outcome->answer)
        answer(std::move(*outcome->answer), outcome->endTime);
    return true;
}

std::vector<std::uint8_t> DeviceCore::calibrationAnswer(std::size_t length) const {
    // Variants other than Valid answer all 0xFF, as does any requested length beyond the encoded
    // block.
    std::vector<std::uint8_t> bytes(length, 0xFF);
    if (variant_ == CalibrationVariant::Valid) {
        const std::vector<std::uint8_t> block = encodeCalibrationBlock(calibration_, identity_);
        std::copy_n(block.begin(), std::min(length, block.size()), bytes.begin());
    }
    return bytes;
}

void DeviceCore::answer(std::vector<std::uint8_t> bytes, double readyAt) {
    answers_.push_back({std::move(bytes), 0, readyAt});
}

std::optional<double> DeviceCore::readyTime(std::size_t want) const {
    // A queued answer comes first, and its ready time holds whatever `want` is.
    if (!answers_.empty())
        return answers_.front().readyAt;
    if (stream_)
        return stream_->startTime() +
               static_cast<double>(streamDelivered_ + want) / stream_->bytesPerSecond();
    return std::nullopt;
}

std::size_t DeviceCore::deliver(std::span<std::uint8_t> out) {
    if (!answers_.empty()) {
        Answer& front = answers_.front();
        // A read takes at most the rest of the front answer and never spans two answers; a 3-byte
        // answer read into 64 bytes returns 3.
        const std::size_t n = std::min(out.size(), front.bytes.size() - front.taken);
        std::memcpy(out.data(), front.bytes.data() + front.taken, n);
        front.taken += n;
        if (front.taken == front.bytes.size())
            answers_.pop_front();
        return n;
    }
    if (!stream_)
        return 0;
    // With a stream running and no answer waiting, the whole buffer is filled from the stream at
    // its running offset.
    stream_->read(streamDelivered_, out);
    streamDelivered_ += out.size();
    return out.size();
}

void DeviceCore::reset() {
    answers_.clear();
    stream_.reset();
    streamDelivered_ = 0;
    aux_.reset();
}

} // namespace harvik::sim
