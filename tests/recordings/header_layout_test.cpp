// Every field of the sweep header, the stream header and the box position sits at its stored
// offset, and any stored record survives parse and serialize byte for byte.

#include "recordings/box_position.h"
#include "recordings/osc_acq_settings.h"
#include "recordings/stream_acq_settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace harvik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low n bytes of v, least significant first: le(0x11223344, 4) is {0x44, 0x33, 0x22, 0x11}.
Bytes le(std::uint64_t v, std::size_t n) {
    Bytes out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return out;
}

Bytes leDouble(double v) {
    // bit_cast takes the raw IEEE bits, so NaN payloads and signs reach the expected bytes
    // exactly.
    return le(std::bit_cast<std::uint64_t>(v), 8);
}

// Positions step by 0.125, which doubles represent exactly, so base 1 gives 1.0, 1.125, and so on.
// A swapped or shifted position then changes the bytes.
PositionValues distinctDoubles(double base) {
    PositionValues values{};
    for (std::size_t p = 0; p < values.size(); ++p)
        values[p] = base + 0.125 * static_cast<double>(p);
    return values;
}

// Concatenates the 8-byte encodings in position order. The 64-byte gaps between Offset1, Offset2,
// Gain1 and Gain2 in the tables below mean eight positions.
Bytes leDoubles(const PositionValues& values) {
    Bytes out;
    for (double v : values) {
        const Bytes one = leDouble(v);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// One stored field: its name for traces, its offset, a setter that changes only that field, and
// the bytes it must produce there.
template <class Record> struct FieldRow {
    const char* field;
    std::size_t offset;
    std::function<void(Record&)> set;
    Bytes expected;
};

template <class Record> Bytes serialized(const Record& r) {
    ByteWriter out;
    r.serialize(out);
    // The writer's buffer is moved out rather than copied.
    return std::move(out).take();
}

// Each field alone lands at its offset (all other bytes zero) and reads back; all fields
// together fill the record with no gap or overlap and read back.
template <class Record>
void checkLayout(const std::vector<FieldRow<Record>>& rows, std::size_t size, const Record& empty) {
    // all collects every setter in turn, so the record with every field set can be checked once
    // the loop ends.
    Record all = empty;
    std::size_t covered = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        Record r = empty;
        row.set(r);
        row.set(all);
        const Bytes bytes = serialized(r);
        ASSERT_EQ(bytes.size(), size);
        // The expectation starts from the serialized empty record rather than zeros, so any
        // defaults in empty stay where they are and only this field's bytes are overlaid.
        Bytes expected = serialized(empty);
        std::copy(row.expected.begin(), row.expected.end(), expected.begin() + row.offset);
        EXPECT_EQ(bytes, expected);
        ByteReader in(bytes);
        // Parsing the field's bytes must give back the same record without setting the reader's
        // failed flag.
        EXPECT_EQ(Record::parse(in), r);
        EXPECT_FALSE(in.failed());
        covered += row.expected.size();
    }
    // The field widths must add up to the record size. For the sweep header, 59 fixed bytes plus
    // four 64-byte arrays give 315.
    EXPECT_EQ(covered, size);
    // If two fields overlapped, one setter would clobber the other and this combined record would
    // not parse back equal.
    const Bytes bytes = serialized(all);
    ByteReader in(bytes);
    EXPECT_EQ(Record::parse(in), all);
}

// Fields are packed with no alignment (Rate is a double at 19) and stored little-endian. Length
// 0x04030201 becomes {1, 2, 3, 4}, and PreTrigger -2 becomes two's complement FE FF FF FF.
TEST(SweepHeaderLayout, EveryFieldAtItsOffset) {
    using H = OscAcqSettings;
    const std::vector<FieldRow<H>> rows = {
        {"ActiveCount", 0, [](H& h) { h.ActiveCount = 0xA1; }, {0xA1}},
        {"GroupSize", 1, [](H& h) { h.GroupSize = 0xB2; }, {0xB2}},
        {"Enabled",
         2,
         [](H& h) { h.Enabled = {1, 2, 3, 4, 5, 6, 7, 8}; },
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"Range",
         10,
         [](H& h) { h.Range = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}; },
         {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}},
        {"Rate", 19, [](H& h) { h.Rate = 12345.678; }, leDouble(12345.678)},
        {"DoubleRate", 27, [](H& h) { h.DoubleRate = 0xC3; }, {0xC3}},
        {"Length", 28, [](H& h) { h.Length = 0x04030201; }, {1, 2, 3, 4}},
        {"PreTrigger", 32, [](H& h) { h.PreTrigger = -2; }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"Edge", 36, [](H& h) { h.Edge = 0xD4; }, {0xD4}},
        {"TriggerKind", 37, [](H& h) { h.TriggerKind = 0xE5; }, {0xE5}},
        {"TriggerLevel", 38, [](H& h) { h.TriggerLevel = 0xBEEF; }, {0xEF, 0xBE}},
        {"TriggerChannel", 40, [](H& h) { h.TriggerChannel = -1; }, {0xFF}},
        {"TotalBytes", 41, [](H& h) { h.TotalBytes = 0x11223344; }, le(0x11223344, 4)},
        {"StartOffset", 45, [](H& h) { h.StartOffset = 0x55667788; }, le(0x55667788, 4)},
        {"AddressMask", 49, [](H& h) { h.AddressMask = 0xFFFC; }, {0xFC, 0xFF}},
        {"Order", 51, [](H& h) { h.Order = {7, 6, 5, 4, 3, 2, 1, 0}; }, {7, 6, 5, 4, 3, 2, 1, 0}},
        {"Offset1", 59, [](H& h) { h.Offset1 = distinctDoubles(1); },
         leDoubles(distinctDoubles(1))},
        {"Offset2", 123, [](H& h) { h.Offset2 = distinctDoubles(2); },
         leDoubles(distinctDoubles(2))},
        {"Gain1", 187, [](H& h) { h.Gain1 = distinctDoubles(3); }, leDoubles(distinctDoubles(3))},
        {"Gain2", 251, [](H& h) { h.Gain2 = distinctDoubles(4); }, leDoubles(distinctDoubles(4))},
    };
    checkLayout(rows, kOscAcqSettingsSize, H{});
}

// Without GroupSize, Enabled through Rate sit one byte earlier than in the sweep header. The four
// arrays end at 321, and two 4-byte counters bring the record to 329.
TEST(StreamHeaderLayout, EveryFieldAtItsOffset) {
    using H = StreamAcqSettings;
    const std::vector<FieldRow<H>> rows = {
        {"ActiveCount", 0, [](H& h) { h.ActiveCount = 0xA1; }, {0xA1}},
        {"Enabled",
         1,
         [](H& h) { h.Enabled = {1, 2, 3, 4, 5, 6, 7, 8}; },
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"Range",
         9,
         [](H& h) { h.Range = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}; },
         {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}},
        {"Rate", 18, [](H& h) { h.Rate = 250000.5; }, leDouble(250000.5)},
        {"Interval", 26, [](H& h) { h.Interval = 0x2710; }, {0x10, 0x27}},
        {"PreTrigger", 28, [](H& h) { h.PreTrigger = -3; }, {0xFD, 0xFF, 0xFF, 0xFF}},
        {"FrameBytes", 32, [](H& h) { h.FrameBytes = 0x01020304; }, {4, 3, 2, 1}},
        {"FrameBytesPlus2",
         36,
         [](H& h) { h.FrameBytesPlus2 = 0x0A0B0C0D; },
         {0x0D, 0x0C, 0x0B, 0x0A}},
        {"PairBytes", 40, [](H& h) { h.PairBytes = 0x11121314; }, {0x14, 0x13, 0x12, 0x11}},
        {"BlockBytes", 44, [](H& h) { h.BlockBytes = 0x21222324; }, {0x24, 0x23, 0x22, 0x21}},
        {"Edge", 48, [](H& h) { h.Edge = 0xD4; }, {0xD4}},
        {"TriggerKind", 49, [](H& h) { h.TriggerKind = 0xE5; }, {0xE5}},
        {"Level1", 50, [](H& h) { h.Level1 = 0x3132; }, {0x32, 0x31}},
        {"Level2", 52, [](H& h) { h.Level2 = 0x4142; }, {0x42, 0x41}},
        {"TriggerChannel", 54, [](H& h) { h.TriggerChannel = -1; }, {0xFF}},
        {"LogicWord", 55, [](H& h) { h.LogicWord = 0x0A1E; }, {0x1E, 0x0A}},
        {"Order", 57, [](H& h) { h.Order = {7, 6, 5, 4, 3, 2, 1, 0}; }, {7, 6, 5, 4, 3, 2, 1, 0}},
        {"Offset1", 65, [](H& h) { h.Offset1 = distinctDoubles(1); },
         leDoubles(distinctDoubles(1))},
        {"Offset2", 129, [](H& h) { h.Offset2 = distinctDoubles(2); },
         leDoubles(distinctDoubles(2))},
        {"Gain1", 193, [](H& h) { h.Gain1 = distinctDoubles(3); }, leDoubles(distinctDoubles(3))},
        {"Gain2", 257, [](H& h) { h.Gain2 = distinctDoubles(4); }, leDoubles(distinctDoubles(4))},
        {"RecordedBytes", 321, [](H& h) { h.RecordedBytes = 0xF1F2F3F4; }, le(0xF1F2F3F4, 4)},
        {"RecordedSamples", 325, [](H& h) { h.RecordedSamples = 0x51525354; }, le(0x51525354, 4)},
    };
    checkLayout(rows, kStreamAcqSettingsSize, H{});
}

TEST(BoxPositionLayout, EveryFieldAtItsOffset) {
    using B = BoxPosition;
    // Start from an all-zero record so that single fields stand out.
    B zero;
    // Only left and top are reset here, while expectations still come from serialized(zero), so
    // the check holds whatever the other defaults are.
    zero.left = 0;
    zero.top = 0;
    // Width and Height take 4 bytes each (0x0102 becomes 02 01 00 00), and the eight flags plus
    // Anchors take one byte each: 8 + 8 + 4 + 4 + 8 = 32.
    const std::vector<FieldRow<B>> rows = {
        {"left", 0, [](B& b) { b.left = 0.25; }, leDouble(0.25)},
        {"top", 8, [](B& b) { b.top = -1; }, leDouble(-1)},
        {"Width", 16, [](B& b) { b.Width = 0x0102; }, {0x02, 0x01, 0, 0}},
        {"Height", 20, [](B& b) { b.Height = -2; }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"EnabledMove", 24, [](B& b) { b.EnabledMove = true; }, {1}},
        {"EnabledSize", 25, [](B& b) { b.EnabledSize = true; }, {1}},
        {"AutoAnchors", 26, [](B& b) { b.AutoAnchors = true; }, {1}},
        {"Anchors",
         27,
         [](B& b) { b.Anchors = BoxPosition::kAnchorRight | BoxPosition::kAnchorBottom; },
         {0x0C}},
        {"SnapToChartRect", 28, [](B& b) { b.SnapToChartRect = true; }, {1}},
        {"SnapToBounds", 29, [](B& b) { b.SnapToBounds = true; }, {1}},
        {"SnapToPoint", 30, [](B& b) { b.SnapToPoint = true; }, {1}},
        {"SnapToRect", 31, [](B& b) { b.SnapToRect = true; }, {1}},
    };
    checkLayout(rows, kBoxPositionSize, zero);
}

// Any stored bytes, including NaN payloads in the doubles, come back unchanged.
template <class Header> void checkRoundTrip(std::size_t size, std::size_t firstDouble) {
    // A fixed seed repeats the same byte sequences on every run, so a failing round can be
    // reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    // Parse must accept any bytes of the right length, and serialize must return them exactly.
    // Nothing may be normalised, whether bools, enums or floats.
    for (int round = 0; round < 500; ++round) {
        Bytes bytes(size);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(byte(random));
        // Even rounds plant NaNs. Passing one through double arithmetic could quiet the signalling
        // NaN (setting bit 51) and change the bytes.
        if (round % 2 == 0) {
            // A signalling NaN and a negative quiet NaN with a payload.
            const Bytes sNaN = le(0x7FF0000000000001ull, 8);
            const Bytes qNaN = le(0xFFF8000000000123ull, 8);
            std::copy(sNaN.begin(), sNaN.end(), bytes.begin() + firstDouble);
            // Eight times five bytes from the end falls on a double in both records: Gain2
            // position 3 of the sweep header (offset 275) and Gain2 position 4 of the stream
            // header (offset 289).
            std::copy(qNaN.begin(), qNaN.end(), bytes.end() - 8 * 5);
        }
        auto parsed = Header::parse(std::span<const std::uint8_t>(bytes));
        ASSERT_TRUE(parsed);
        ASSERT_EQ(serialized(*parsed), bytes) << "round " << round;
    }
}

TEST(HeaderRoundTrip, SweepHeaderKeepsEveryByte) {
    // 19 and, below, 18 are the offsets of Rate, the first double in each header.
    checkRoundTrip<OscAcqSettings>(kOscAcqSettingsSize, 19);
}

TEST(HeaderRoundTrip, StreamHeaderKeepsEveryByte) {
    checkRoundTrip<StreamAcqSettings>(kStreamAcqSettingsSize, 18);
}

TEST(HeaderParse, ReadsExactlyTheRecordAndRefusesShortInput) {
    // Parse reads only its own record from a longer span: the byte planted just past it must not
    // affect the result.
    Bytes bytes(kOscAcqSettingsSize + 10, 0);
    bytes[0] = 3;
    bytes[kOscAcqSettingsSize] = 0xAA; // past the record: not read
    auto sweep = OscAcqSettings::parse(std::span<const std::uint8_t>(bytes));
    ASSERT_TRUE(sweep);
    EXPECT_EQ(sweep->ActiveCount, 3);

    const Bytes shortSweep(kOscAcqSettingsSize - 1, 0);
    // One byte short is refused, and for the stream header the message contains the process-data
    // text.
    EXPECT_FALSE(OscAcqSettings::parse(std::span<const std::uint8_t>(shortSweep)));
    const Bytes shortStream(kStreamAcqSettingsSize - 1, 0);
    auto stream = StreamAcqSettings::parse(std::span<const std::uint8_t>(shortStream));
    ASSERT_FALSE(stream);
    EXPECT_NE(stream.error().find("Не удалось произвести чтение данных процесса регистрации"),
              std::string::npos);
}

} // namespace
} // namespace harvik
