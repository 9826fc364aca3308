/*
 * Builds recording files by hand, field by field, without the program's writer. FileBuilder writes
 * the 8-byte magic and then each chunk as a little-endian identifier, version and 32-bit length
 * followed by the payload. One builder per chunk writes that chunk's payload, and values are
 * derived from the channel number or a seed so tests can predict every field. settingsChunks
 * writes the shared chunks in a fixed order, and each kind then appends its header and data chunk.
 * splitChunks turns a file back into its chunk list, so tests can replace, drop or reorder chunks
 * and rebuild the file with FileBuilder.
 */
#pragma once
// Recording files built straight from the byte layout, field by field at the stored offsets,
// without the program's writer: what the reader must accept, and what a round trip through
// the writer must reproduce.

#include "header_samples.h"
#include "recordings/osc_acq_settings.h"
#include "recordings/stream_acq_settings.h"
#include "util/byte_io.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace harvik::testing {

using Bytes = std::vector<std::uint8_t>;

// str[N]: a length byte and N characters (ASCII here), unused bytes zero.
inline void shortString(ByteWriter& out, const std::string& text, std::size_t capacity) {
    // Takes capacity + 1 bytes in all. The text must fit within the capacity and within 255
    // characters.
    out.u8(static_cast<std::uint8_t>(text.size()));
    out.bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    out.zeros(capacity - text.size());
}

inline void boxPosition(ByteWriter& out, double left, double top, std::int32_t width) {
    // 32 bytes: left and top as doubles, the width, a fixed 17, and eight fixed flag bytes.
    out.f64le(left);
    out.f64le(top);
    out.i32le(width);
    out.i32le(17);
    for (std::uint8_t flag : {1, 0, 1, 5, 1, 0, 1, 0})
        out.u8(flag);
}

struct FileBuilder {
    ByteWriter out;

    // The 8-byte magic, which is why chunk parsing always starts at offset 8.
    FileBuilder() {
        for (char c : std::string("HARVIK\r\n"))
            out.u8(static_cast<std::uint8_t>(c));
    }
    FileBuilder& chunk(std::uint16_t id, std::uint16_t version, const Bytes& payload) {
        // 8-byte chunk header: identifier, version, then the payload length as a 32-bit value.
        out.u16le(id);
        out.u16le(version);
        out.u32le(static_cast<std::uint32_t>(payload.size()));
        out.bytes(payload);
        return *this;
    }
    // Returns a copy, so more chunks can still be added afterwards.
    Bytes bytes() const { return out.data(); }
};

// Chunk 1/2/3, 104 bytes.
inline Bytes valuesPayload(double sigMax, std::uint32_t length) {
    // Written as chunk 1, 2 or 3 for oscilloscope, frames or recorder. Offsets: length field at
    // 57, trigger channel at 68, string at 77..87, 16 zero bytes at the end.
    ByteWriter v;
    v.f64le(-0.001); // SigMin
    v.f64le(sigMax); // SigMax
    v.f64le(0.5);    // SigLenRec
    v.f64le(0.25);   // WinStr
    v.f64le(0.5);    // WinLen
    v.u8(12);        // ZoomIndex
    v.f64le(1.5e-5); // total run time
    v.f64le(100000); // Frec
    v.u32le(length); // RecordOsc or WindowRec
    v.i32le(100);    // PreTriggerOsc or PreTriggerRec
    v.u8(1);         // Trigger
    v.u8(1);         // falling edge
    v.u8(0);         // differential
    v.i8(3);         // TriggerCh
    v.f64le(2.5);    // TriggerAbsLev
    shortString(v, "0.75", 10);
    v.zeros(16);
    return std::move(v).take();
}

// A 261-byte channel record.
inline Bytes channelRecord(std::uint8_t channel, const std::string& sensorId) {
    ByteWriter r;
    // Values depend on the channel: range 5 + channel, inverted only on channel 2, the flag byte
    // is 0x03 on channel 8 and 0x18 on channel 7, and the "1.5" threshold is only on channel 8.
    r.u8(channel);
    shortString(r, "Channel " + std::to_string(channel + 1), 30);
    r.f64le(5.0 + channel);     // range
    r.u8(channel == 2 ? 1 : 0); // inverted
    shortString(r, sensorId, 32);
    r.u8(channel == 8 ? 0x03 : channel == 7 ? 0x18 : 0); // flags
    r.u8(1);                                             // signal box level
    shortString(r, channel == 8 ? "1.5" : "", 6);
    r.zeros(7);
    for (double v : {0.0, 100.0, 10.0, -10.0, 0.5, 0.0, 1.0})
        r.f64le(v + channel);
    r.u8(channel % 2); // layout
    for (std::uint8_t v : {1, 1, 0, 1, 1, 0, 1, 0})
        r.u8(v);
    r.u8(2); // series width
    r.u32le(0xFF8000 + channel);
    r.u8(0x15); // signal box options
    boxPosition(r, 0.1, 0.2, 120);
    r.u8(0x03); // marker box options
    // Left and top of -1 mark a stored marker box that keeps its current position when applied.
    boxPosition(r, -1, -1, 90);
    r.u8(1);
    r.u8(1);
    r.u8(0);
    boxPosition(r, 0.7, 0.05, 60);
    return std::move(r).take();
}

inline Bytes channelsPayload(const std::vector<Bytes>& records) {
    ByteWriter c;
    // The count is one byte, followed by the active tab, nine switch bytes and the records back to
    // back.
    c.u8(static_cast<std::uint8_t>(records.size()));
    c.u8(2); // active tab
    for (std::uint8_t on : {1, 0, 1, 0, 0, 1, 0, 1, 1})
        c.u8(on);
    for (const Bytes& r : records)
        c.bytes(r);
    return std::move(c).take();
}

// Chunk 81 with one sensor "S1" and, optionally, one probe "P1".
inline Bytes definitionsPayload(bool withProbe) {
    ByteWriter d;
    // Sensor count 1, then the probe count. The reader test sets that second byte without adding
    // probe data.
    d.u8(1);
    d.u8(withProbe ? 1 : 0);
    shortString(d, "Pressure", 100);
    shortString(d, "hint", 255);
    d.zeros(4);               // picture reference
    shortString(d, "S1", 32); // identifier
    d.u8(1);                  // shown
    d.u8(3);                  // category
    d.u8(1);                  // linear
    for (double v : {0.0, 10.0, 0.5, 4.5})
        d.f64le(v);
    d.i32le(3);
    shortString(d, "bar", 10);
    d.u8(1);
    d.f64le(0.25);
    d.zeros(16);
    if (withProbe) {
        shortString(d, "Probe", 100);
        shortString(d, "", 255);
        d.zeros(4);
        shortString(d, "P1", 32);
        d.u8(1);
        d.f64le(20);
        d.f64le(2.5);
        d.u8(1);
        d.zeros(16);
    }
    return std::move(d).take();
}

// Chunk 129 with two marks and one point.
inline Bytes rulerPayload() {
    ByteWriter r;
    // One byte and four doubles come first, so the u32 mark count lands at offset 34 and the point
    // count at 38.
    r.u8(1);
    for (double v : {0.2, 0.8, 0.0, 720.0})
        r.f64le(v);
    r.u8(1);
    r.u32le(2);
    r.u32le(1);
    r.u8(1);
    shortString(r, "1-3-4-2", 26);
    // Valve timing: 48 doubles, entry i = i * 0.5.
    for (int i = 0; i < 48; ++i)
        r.f64le(i * 0.5);
    for (int i = 0; i < 12; ++i)
        r.u8(i % 2);
    for (std::uint8_t v : {1, 0, 1, 1})
        r.u8(v);
    for (int i = 0; i < 10; ++i)
        r.u8(i % 3 == 0 ? 1 : 0);
    boxPosition(r, 0.3, 0.4, 80);
    boxPosition(r, 0.5, 0.6, 70);
    r.u8(1);
    r.zeros(15);
    // The two marks, then their two normalised values, matching the counts written above.
    for (double v : {0.3, 0.4})
        r.f64le(v);
    for (double v : {0.35, 0.45})
        r.f64le(v);
    for (double v : {0.1, 0.2, 0.45, 3.25})
        r.f64le(v);
    for (std::uint8_t v : {1, 1, 0, 1})
        r.u8(v);
    r.i32le(-1);
    shortString(r, "TDC", 64);
    r.u8(2);
    r.u32le(0x00FF00);
    r.u8(0);
    r.u8(1);
    r.zeros(16);
    return std::move(r).take();
}

inline Bytes tableBoxPayload() {
    // A single 32-byte box with width 200.
    ByteWriter b;
    boxPosition(b, 0.05, 0.9, 200);
    return std::move(b).take();
}

inline Bytes rulerSettingsPayload() {
    ByteWriter s;
    for (std::uint8_t v : {1, 0, 1, 0, 1, 1})
        s.u8(v);
    s.f64le(12.5);
    s.u8(4);
    // The 36 read back as teeth.
    s.i32le(36);
    s.i32le(1);
    s.i32le(9);
    boxPosition(s, 0.2, 0.3, 150);
    s.f64le(0.1);
    s.f64le(0.9);
    s.u8(1);
    s.u8(0);
    s.u8(7);
    s.u8(40);
    boxPosition(s, 0.6, 0.1, 300);
    s.f64le(0.15);
    s.f64le(0.85);
    s.u8(1);
    s.u8(30);
    s.u8(1);
    s.u8(3);
    s.zeros(128);
    return std::move(s).take();
}

// An analysis view of `size` bytes: its state bytes 0, 1, 0, 1 ... from `lead` to `used`, the
// short strings at `strings` (offset, capacity) holding "1-2", the rest zero.
inline Bytes viewPayload(std::size_t size, std::size_t lead, std::size_t used,
                         std::initializer_list<std::pair<std::size_t, std::size_t>> strings) {
    // Each string first clears capacity + 1 bytes, then writes length 3 and "1-2", overwriting the
    // 0, 1 pattern at that spot.
    Bytes b(size, 0);
    for (std::size_t i = lead; i < used; ++i)
        b[i] = static_cast<std::uint8_t>(i % 2);
    for (auto [at, capacity] : strings) {
        std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(at), capacity + 1, 0);
        b[at] = 3;
        b[at + 1] = '1';
        b[at + 2] = '-';
        b[at + 3] = '2';
    }
    return b;
}

inline Bytes commentPayload(const std::string& rtf) {
    ByteWriter c;
    for (std::int32_t v : {10, 20, 300, 200})
        c.i32le(v);
    shortString(c, "Arial", 64);
    c.i32le(12);
    c.u32le(0x0000FF);
    for (std::uint8_t v : {1, 0, 1, 0})
        c.u8(v);
    c.i32le(30);
    c.zeros(16);
    // The RTF text has no length prefix and runs to the end of the chunk, so any extra bytes would
    // become part of it.
    c.bytes({reinterpret_cast<const std::uint8_t*>(rtf.data()), rtf.size()});
    return std::move(c).take();
}

template <class Header> Bytes headerBytes(const Header& h) {
    ByteWriter w;
    // Uses the header's own serialize, so the layout and size follow that type.
    h.serialize(w);
    return std::move(w).take();
}

inline Bytes patternBytes(std::size_t n, std::uint32_t seed) {
    Bytes b(n);
    // A linear congruential sequence keeping the top byte of each step. The same seed always gives
    // the same bytes, so a shorter call is a prefix of a longer one.
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& v : b) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<std::uint8_t>(x >> 24);
    }
    return b;
}

// The chunks every kind shares, in the writer's order, before the data chunks.
inline FileBuilder settingsChunks(std::uint16_t valuesId, const std::vector<Bytes>& channels,
                                  bool withProbe) {
    // Values at version 0 and channels at version 1. The view chunks 144, 176 and 192 are 177, 123
    // and 179 bytes long.
    FileBuilder f;
    f.chunk(valuesId, 0, valuesPayload(0.0089, 1000))
        .chunk(80, 1, channelsPayload(channels))
        .chunk(81, 0, definitionsPayload(withProbe))
        .chunk(129, 0, rulerPayload())
        .chunk(130, 0, tableBoxPayload())
        .chunk(131, 0, rulerSettingsPayload())
        .chunk(144, 0, viewPayload(177, 32, 113, {{69, 26}}))
        .chunk(160, 0, commentPayload("{\\rtf1\\ansi Hello}"))
        .chunk(176, 0, viewPayload(123, 0, 93, {{20, 26}}))
        .chunk(192, 0, viewPayload(179, 0, 119, {{55, 26}, {97, 8}, {106, 8}}));
    return f;
}

// An oscilloscope file: 3 channels (5, 1, 3 of kChannelOrder), 1000 samples.
inline Bytes oscilloscopeFile() {
    const OscAcqSettings h = validSweepHeader(3);
    FileBuilder f = settingsChunks(
        1, {channelRecord(1, "S1"), channelRecord(3, ""), channelRecord(5, "S1")}, false);
    // The sweep header 96, then exactly TotalBytes sample bytes in chunk 112 (seed 1).
    f.chunk(96, 0, headerBytes(h)).chunk(112, 0, patternBytes(h.TotalBytes, 1));
    return f.bytes();
}

// A frame file: three frames of one channel with 100, 200 and 50 samples.
inline Bytes frameFile(std::uint32_t currentFrame = 2) {
    Bytes area;
    ByteWriter table;
    // The table holds the current frame and the frame count, then one entry per frame giving the
    // area size after that frame, which is that frame's end offset.
    table.u32le(currentFrame);
    table.u32le(3);
    std::uint32_t seed = 10;
    for (std::uint32_t length : {100u, 200u, 50u}) {
        const OscAcqSettings h = validSweepHeader(1, length);
        const Bytes header = headerBytes(h);
        // Seeds 10, 11 and 12 for the three frames.
        const Bytes samples = patternBytes(h.TotalBytes, seed++);
        area.insert(area.end(), header.begin(), header.end());
        area.insert(area.end(), samples.begin(), samples.end());
        table.u32le(static_cast<std::uint32_t>(area.size()));
    }
    FileBuilder f = settingsChunks(2, {channelRecord(5, "S1")}, false);
    // The area is the last chunk, so the frames end at the end of the file.
    f.chunk(97, 0, std::move(table).take()).chunk(113, 0, area);
    return f.bytes();
}

// A recorder file: `channels` channels, 2000 samples, input L recorded.
inline Bytes recorderFile(std::uint8_t channels = 3, std::uint16_t streamVersion = 1,
                          std::uint16_t logicWord = 0) {
    StreamAcqSettings h = validStreamHeader(channels);
    h.LogicWord = logicWord;
    std::vector<Bytes> records;
    // One record for each enabled channel in index order. The sensor "S1" goes on the channel at
    // kChannelOrder[1].
    for (std::uint8_t c = 0; c < 8; ++c)
        if (h.Enabled[c])
            records.push_back(channelRecord(c, c == kChannelOrder[1] ? "S1" : ""));
    // Input L is always recorded, as record channel 8 with probe "P1", so the definitions chunk
    // carries a probe.
    records.push_back(channelRecord(8, "P1"));
    FileBuilder f = settingsChunks(3, records, true);
    // Only the stream header takes the given version; the recorded bytes use seed 7.
    f.chunk(98, streamVersion, headerBytes(h)).chunk(114, 0, patternBytes(h.RecordedBytes, 7));
    return f.bytes();
}

// The chunks of a file as (identifier, version, payload), in file order.
struct ChunkBytes {
    std::uint16_t id;
    std::uint16_t version;
    Bytes payload;
    // The defaulted comparison lets tests compare chunks whole, payload included.
    bool operator==(const ChunkBytes&) const = default;
};

inline std::vector<ChunkBytes> splitChunks(const Bytes& file) {
    std::vector<ChunkBytes> out;
    // Starts after the magic and stops once fewer than 8 bytes remain for a chunk header. Each
    // stored length must fit within the file.
    std::size_t pos = 8;
    while (pos + 8 <= file.size()) {
        ByteReader in(std::span<const std::uint8_t>(file).subspan(pos, 8));
        ChunkBytes c{in.u16le(), in.u16le(), {}};
        const std::uint32_t length = in.u32le();
        c.payload.assign(file.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                         file.begin() + static_cast<std::ptrdiff_t>(pos + 8 + length));
        out.push_back(std::move(c));
        pos += 8 + length;
    }
    return out;
}

} // namespace harvik::testing
