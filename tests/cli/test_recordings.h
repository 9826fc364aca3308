#pragma once
// Recordings for the command tests, saved with the program's writer from a signal record: a
// sweep, frames and a stream of random codes, with calibration that differs per position, a
// linear sensor on one channel and another channel inverted. Also what their values must be,
// worked out here from the codes (sweeps) or with the decoder's own sensor and inversion
// inputs (streams), and a reader of the exported tables.

#include "decoding/decode_samples.h"
#include "decoding/stream_source.h"
#include "recordings/hk_recording.h"
#include "sensors/records.h"
#include "util/byte_io.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace harvik::testing {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kSensorChannel = 3;   // shown as "4"
inline constexpr std::uint8_t kInvertedChannel = 0; // shown as "1"
inline constexpr double kRate = 50000;

// 0.5 V -> 0 and 4.5 V -> 100 kPa: k = 25, b = -12.5.
inline sensors::Sensor pressureSensor() {
    sensors::Sensor s;
    s.name = "Pressure";
    s.id = "0123456789ABCDEF0123456789ABCDEF";
    s.kind = sensors::ConversionKind::Linear;
    s.x1 = 0.5;
    s.y1 = 0;
    s.x2 = 4.5;
    s.y2 = 100;
    s.exponent = 3;
    s.unit = "Pa";
    return s;
}
inline constexpr double kSensorK = 25;
inline constexpr double kSensorB = -12.5;

inline Bytes randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// Channels in Order (the trigger channel first), with coefficients that differ per position.
template <class Header> void setChannels(Header& h, const std::vector<std::uint8_t>& order) {
    h.ActiveCount = static_cast<std::uint8_t>(order.size());
    for (std::size_t p = 0; p < order.size(); ++p) {
        h.Order[p] = order[p];
        h.Enabled[order[p]] = 1;
        h.Offset1[p] = -10.0 + 0.3 * static_cast<double>(p);
        h.Offset2[p] = -10.5 - 0.1 * static_cast<double>(p);
        h.Gain1[p] = 0.0003 * static_cast<double>(p + 1);
        h.Gain2[p] = 0.00031 * static_cast<double>(p + 1);
    }
    h.Rate = kRate;
    h.TriggerChannel = static_cast<std::int8_t>(order.front());
    h.TriggerKind = 1;
    h.Edge = 1;
}

inline Sweep randomSweep(const std::vector<std::uint8_t>& order, std::uint32_t length,
                         std::int32_t preTrigger, unsigned seed) {
    Sweep sweep;
    setChannels(sweep.header, order);
    sweep.header.GroupSize = groupSizeFor(sweep.header.ActiveCount);
    sweep.header.Length = length;
    sweep.header.PreTrigger = preTrigger;
    sweep.header.TotalBytes = 2u * sweep.header.GroupSize * length;
    sweep.samples = randomBytes(sweep.header.TotalBytes, seed);
    return sweep;
}

// Channel 2 alone, `length` samples without pre-trigger (sample j at j / kRate seconds): low
// for the first `halfPeriod` samples, then high and low in turn.
inline Sweep squareWave(std::uint32_t halfPeriod, std::uint32_t length) {
    Sweep sweep = randomSweep({1}, length, 0, 5);
    for (std::uint32_t j = 0; j < length; ++j) {
        const std::uint16_t code = (j / halfPeriod) % 2 == 1 ? 0xC000 : 0x4000;
        const std::size_t at = 2 * std::size_t{j} * sweep.header.GroupSize;
        sweep.samples[at] = static_cast<std::uint8_t>(code >> 8);
        sweep.samples[at + 1] = static_cast<std::uint8_t>(code);
    }
    return sweep;
}

// lGroup 0: input L as bits; otherwise input L as analogue samples every lGroup pairs.
inline StreamAcqSettings streamHeader(const std::vector<std::uint8_t>& order, std::uint32_t samples,
                                      std::uint8_t lGroup = 0, std::uint8_t phase = 0) {
    StreamAcqSettings h;
    setChannels(h, order);
    h.FrameBytes = frameBytesFor(h.ActiveCount);
    h.FrameBytesPlus2 = h.FrameBytes + 2;
    h.PairBytes = pairBytesFor(h.ActiveCount);
    h.BlockBytes = 4096;
    h.PreTrigger = 40;
    if (lGroup != 0)
        h.LogicWord = static_cast<std::uint16_t>(lGroup << 8 | phase << 2 | kLogicWordAnalogue);
    h.RecordedSamples = samples;
    h.RecordedBytes = static_cast<std::uint32_t>(std::nearbyint(1.5 * h.ActiveCount * samples)) + 2;
    return h;
}

// The channel settings of a recording: the sensor channel names the pressure sensor, the
// inverted channel is inverted; a recorder recording has input L as well.
inline std::vector<ChannelSettings> channelSettings(const ChannelBytes& enabled, bool inputL) {
    std::vector<ChannelSettings> out;
    for (std::uint8_t c = 0; c < enabled.size(); ++c) {
        if (enabled[c] == 0)
            continue;
        ChannelSettings s;
        s.channel = c;
        s.caption = "channel " + std::to_string(c + 1);
        s.sensorId = c == kSensorChannel ? pressureSensor().id : "";
        s.inverted = c == kInvertedChannel;
        out.push_back(s);
    }
    if (inputL) {
        ChannelSettings l;
        l.channel = kInputLChannel;
        out.push_back(l);
    }
    return out;
}

inline RecordingAttachments attachmentsWithSensor() {
    RecordingAttachments a;
    a.definitions.sensors.push_back(pressureSensor());
    return a;
}

inline Status saveSweep(const std::filesystem::path& path, const Sweep& sweep) {
    SignalRecord record;
    record.channels() = channelSettings(sweep.header.Enabled, false);
    record.values().SigMin = -sweep.header.PreTrigger / sweep.header.Rate;
    record.values().SigMax =
        (sweep.header.Length - 1 - sweep.header.PreTrigger) / sweep.header.Rate;
    record.showSweep(sweep);
    record.openedFile(RecordingKind::Oscilloscope, "built.hk", nullptr, 0);
    return writeRecording(path, record, attachmentsWithSensor());
}

inline Status saveFrames(const std::filesystem::path& path, const std::vector<Sweep>& frames,
                         std::size_t current) {
    ByteWriter area;
    FrameTable table;
    for (const Sweep& f : frames) {
        f.header.serialize(area);
        area.bytes(f.samples);
        table.append(area.size());
    }
    SignalRecord record;
    record.channels() = channelSettings(frames.front().header.Enabled, false);
    record.frames() = table;
    record.openedFile(RecordingKind::Frames, "built.hk",
                      std::make_unique<MemoryByteSource>(std::move(area).take()), 0);
    if (auto shown = record.showFrame(current); !shown)
        return shown;
    return writeRecording(path, record, attachmentsWithSensor());
}

inline Status saveStream(const std::filesystem::path& path, const StreamAcqSettings& header,
                         const Bytes& stream) {
    SignalRecord record;
    record.channels() = channelSettings(header.Enabled, true);
    record.values().SigMin = -header.PreTrigger / header.Rate;
    record.values().SigMax = (header.RecordedSamples - 1 - header.PreTrigger) / header.Rate;
    record.setStreamHeader(header);
    record.openedFile(RecordingKind::Recorder, "built.hk",
                      std::make_unique<MemoryByteSource>(stream), 0);
    return writeRecording(path, record, attachmentsWithSensor());
}

// The coefficients the chart uses for a channel: the sensor's line, then the inversion.
inline double channelValue(std::uint8_t channel, std::uint32_t code, double gain, double offset) {
    double k = 1;
    double b = 0;
    if (channel == kSensorChannel) {
        k = kSensorK;
        b = kSensorB;
    }
    if (channel == kInvertedChannel) {
        k = -k;
        b = -b;
    }
    return code * (k * gain) + (k * offset + b);
}

// Values per channel number, worked out from the big-endian codes of the sweep.
inline std::map<std::uint8_t, std::vector<double>> sweepValues(const Sweep& sweep) {
    std::map<std::uint8_t, std::vector<double>> out;
    const OscAcqSettings& h = sweep.header;
    for (std::size_t p = 0; p < h.ActiveCount; ++p) {
        const bool path1 = p % 2 == 0;
        for (std::uint32_t j = 0; j < h.Length; ++j) {
            const std::size_t at = 2 * (std::size_t{j} * h.GroupSize + p);
            const std::uint32_t code = sweep.samples[at] << 8 | sweep.samples[at + 1];
            out[h.Order[p]].push_back(channelValue(h.Order[p], code,
                                                   path1 ? h.Gain1[p] : h.Gain2[p],
                                                   path1 ? h.Offset1[p] : h.Offset2[p]));
        }
    }
    return out;
}

// Values per channel number (kInputLChannel: the L states) of samples [from, to), through the
// decoder with its own sensor and inversion inputs.
inline std::map<std::uint8_t, std::vector<double>> streamValues(const StreamAcqSettings& h,
                                                                const Bytes& stream,
                                                                std::uint64_t from,
                                                                std::uint64_t to) {
    MemoryStreamSource source(stream, stream.size());
    SampleRequest r;
    r.Settings = &h;
    r.Source = &source;
    r.From = static_cast<std::int64_t>(from);
    r.To = static_cast<std::int64_t>(to);
    r.SensorGain[kSensorChannel] = kSensorK;
    r.SensorOffset[kSensorChannel] = kSensorB;
    for (std::size_t p = 0; p < h.ActiveCount; ++p)
        r.Invert[p] = h.Order[p] == kInvertedChannel;
    DecodedSamples decoded;
    std::map<std::uint8_t, std::vector<double>> out;
    if (!DecodeSamples(r, decoded))
        return out;
    for (std::size_t p = 0; p < h.ActiveCount; ++p) {
        const auto first = decoded.Values.begin() + static_cast<std::ptrdiff_t>(p * r.Count);
        out[h.Order[p]].assign(first, first + static_cast<std::ptrdiff_t>(r.Count));
    }
    out[kInputLChannel].assign(decoded.LStates.begin(), decoded.LStates.end());
    return out;
}

// An exported text table: column names and the values of each column.
struct Table {
    std::vector<std::string> names;
    std::vector<std::vector<double>> columns;

    const std::vector<double>& column(const std::string& name) const {
        static const std::vector<double> none;
        for (std::size_t c = 0; c < names.size(); ++c)
            if (names[c] == name)
                return columns[c];
        return none;
    }
    std::size_t rows() const { return columns.empty() ? 0 : columns.front().size(); }
};

// The cells of an exported text table as printed, row by row, the header row first.
inline std::vector<std::vector<std::string>> tableCells(const std::string& text, char separator) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        rows.emplace_back();
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, separator);)
            rows.back().push_back(cell);
    }
    return rows;
}

inline Table parseTable(const std::string& text, char separator) {
    Table table;
    const auto rows = tableCells(text, separator);
    if (rows.empty())
        return table;
    table.names = rows.front();
    table.columns.resize(table.names.size());
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size() && c < table.columns.size(); ++c)
            table.columns[c].push_back(std::strtod(rows[r][c].c_str(), nullptr));
    return table;
}

// The name of a channel in the tables: "1" ... "8", "L".
inline std::string columnName(std::uint8_t channel) {
    return channel == kInputLChannel ? "L" : std::to_string(channel + 1);
}

} // namespace harvik::testing
