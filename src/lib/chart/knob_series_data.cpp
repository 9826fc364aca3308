/*
 * Writes and reads a knob's entry list as a tagged byte stream, where each value is a one-byte
 * StreamValue tag followed by its payload. writeSeriesData picks the encodings itself: every Value
 * as a 10-byte extended float, integers in the narrowest width, and strings as short ASCII or as
 * UTF-8. ValueReader, used by readSeriesData, accepts a wider set of tags, such as doubles,
 * singles and CP1251 or UTF-16 strings. readEntry fixes the field order that both directions
 * share, and a failed read anywhere turns into an empty optional and then a format error.
 */
#include "chart/knob_series_data.h"

#include "chart/messages.h"
#include "util/byte_io.h"
#include "util/cp1251.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace harvik::chart {
namespace {

// The smallest entry: an integer value (tag and byte), two empty strings (tag and length byte
// each), a boolean tag and two one-byte integers.
constexpr std::size_t kSmallestEntry = 2 + 2 + 1 + 2 + 2 + 2;

constexpr int kExtendedBias = 16383;
constexpr int kMantissaBits = 64;
// The all-ones exponent marks infinity and NaN; readExtended gives nothing for it.
constexpr std::uint16_t kExtendedSpecial = 0x7FFF;

// A double as the 10-byte extended float: 64-bit mantissa with its integer bit, then sign and
// exponent.
void writeExtended(ByteWriter& out, double v) {
    const std::uint16_t sign = std::signbit(v) ? 0x8000 : 0;
    std::uint64_t mantissa = 0;
    std::uint16_t exponent = 0;
    if (std::isnan(v)) {
        mantissa = 0xC000'0000'0000'0000ULL;
        exponent = kExtendedSpecial;
    } else if (std::isinf(v)) {
        mantissa = 0x8000'0000'0000'0000ULL;
        exponent = kExtendedSpecial;
    } else if (v != 0) {
        int e = 0;
        const double f = std::frexp(std::fabs(v), &e); // [0.5, 1) x 2^e
        // f in [0.5, 1) scaled by 2^64 lands in [2^63, 2^64), so the top (integer) bit of the
        // mantissa is always set and the value fits the 64-bit field.
        mantissa = static_cast<std::uint64_t>(std::ldexp(f, kMantissaBits));
        exponent = static_cast<std::uint16_t>(e + kExtendedBias - 1);
    }
    out.u64le(mantissa);
    out.u16le(static_cast<std::uint16_t>(sign | exponent));
}

std::optional<double> readExtended(ByteReader& in) {
    const std::uint64_t mantissa = in.u64le();
    const std::uint16_t top = in.u16le();
    const int exponent = top & kExtendedSpecial;
    if (in.failed() || exponent == kExtendedSpecial)
        return std::nullopt;
    // The mantissa counts as an integer with the binary point after its top bit, hence the extra
    // shift of 63: mantissa 2^63 with exponent 16383 gives 2^63 x 2^-63 = 1.
    const double magnitude =
        std::ldexp(static_cast<double>(mantissa), exponent - kExtendedBias - (kMantissaBits - 1));
    if (!std::isfinite(magnitude))
        return std::nullopt; // beyond a double's range
    return (top & 0x8000) != 0 ? -magnitude : magnitude;
}

// Uses the narrowest of the three integer tags that holds v: 100 goes as Int8 with one byte, 200
// as Int16 with two, and 70000 as Int32 with four.
void writeInteger(ByteWriter& out, std::int32_t v) {
    if (v >= std::numeric_limits<std::int8_t>::min() &&
        v <= std::numeric_limits<std::int8_t>::max()) {
        out.u8(static_cast<std::uint8_t>(StreamValue::Int8));
        out.i8(static_cast<std::int8_t>(v));
    } else if (v >= std::numeric_limits<std::int16_t>::min() &&
               v <= std::numeric_limits<std::int16_t>::max()) {
        out.u8(static_cast<std::uint8_t>(StreamValue::Int16));
        out.i16le(static_cast<std::int16_t>(v));
    } else {
        out.u8(static_cast<std::uint8_t>(StreamValue::Int32));
        out.i32le(v);
    }
}

void writeString(ByteWriter& out, const std::string& utf8) {
    const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const auto* data = reinterpret_cast<const std::uint8_t*>(utf8.data());
    // Pure ASCII of at most 255 bytes fits the short form with a one-byte length, and those bytes
    // mean the same in CP1251 when read back; anything longer or non-ASCII goes as Utf8String with
    // a 32-bit length.
    if (ascii && utf8.size() <= 0xFF) {
        out.u8(static_cast<std::uint8_t>(StreamValue::String));
        out.u8(static_cast<std::uint8_t>(utf8.size()));
    } else {
        out.u8(static_cast<std::uint8_t>(StreamValue::Utf8String));
        out.u32le(static_cast<std::uint32_t>(utf8.size()));
    }
    out.bytes({data, utf8.size()});
}

class ValueReader {
public:
    explicit ValueReader(std::span<const std::uint8_t> bytes) : in_(bytes) {}

    bool tag(StreamValue expected) { return next() == expected && !in_.failed(); }
    std::size_t remaining() const { return in_.remaining(); }

    std::optional<std::int32_t> integer() { return integerOf(next()); }

    // Any numeric tag is accepted, integer tags included; non-finite doubles and singles, and
    // extended values that cannot be read, give nothing.
    std::optional<double> number() {
        const StreamValue t = next();
        if (t == StreamValue::Extended)
            return readExtended(in_);
        if (t == StreamValue::Double)
            return finite(in_.f64le());
        if (t == StreamValue::Single)
            return finite(in_.f32le());
        const auto whole = integerOf(t);
        return whole ? std::optional<double>(*whole) : std::nullopt;
    }

    std::optional<bool> boolean() {
        const StreamValue t = next();
        if (t != StreamValue::True && t != StreamValue::False)
            return std::nullopt;
        return t == StreamValue::True;
    }

    // Short and long CP1251 strings are converted to UTF-8, UTF-8 strings are kept only when
    // valid, and wide strings are decoded from UTF-16.
    std::optional<std::string> text() {
        switch (next()) {
        case StreamValue::String:
            return cp1251(in_.u8());
        case StreamValue::LString:
            return cp1251(in_.u32le());
        case StreamValue::Utf8String: {
            const std::span<const std::uint8_t> raw = in_.view(in_.u32le());
            std::string s(raw.begin(), raw.end());
            if (in_.failed() || !isValidUtf8(s))
                return std::nullopt;
            return s;
        }
        case StreamValue::WString:
            return utf16(in_.u32le());
        default:
            return std::nullopt;
        }
    }

private:
    StreamValue next() { return static_cast<StreamValue>(in_.u8()); }

    std::optional<std::int32_t> integerOf(StreamValue t) {
        std::int32_t v = 0;
        if (t == StreamValue::Int8)
            v = in_.i8();
        else if (t == StreamValue::Int16)
            v = in_.i16le();
        else if (t == StreamValue::Int32)
            v = in_.i32le();
        else
            return std::nullopt;
        return in_.failed() ? std::nullopt : std::optional<std::int32_t>(v);
    }

    std::optional<double> finite(double v) const {
        return in_.failed() || !std::isfinite(v) ? std::nullopt : std::optional<double>(v);
    }

    std::optional<std::string> cp1251(std::size_t length) {
        const std::span<const std::uint8_t> raw = in_.view(length);
        if (in_.failed())
            return std::nullopt;
        return cp1251ToUtf8({reinterpret_cast<const char*>(raw.data()), raw.size()});
    }

    // `units` UTF-16 code units; pairs of surrogates join, a lone one becomes U+FFFD.
    std::optional<std::string> utf16(std::size_t units) {
        // Checking the unit count against the bytes left before the loop keeps every u16le inside
        // the stream: 3 units with 4 bytes left are refused.
        if (in_.failed() || units > in_.remaining() / 2)
            return std::nullopt;
        std::string out;
        for (std::size_t i = 0; i < units; ++i) {
            char32_t c = in_.u16le();
            // A high surrogate takes the next unit with it whatever that unit is: with a low
            // surrogate the pair joins (D800 DC00 gives U+10000), and otherwise both become one
            // U+FFFD. A high surrogate in the last place goes to the branch below.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
                const char32_t low = in_.u16le();
                ++i;
                c = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00)
                                                  : kReplacementCharacter;
            } else if (c >= 0xD800 && c < 0xE000) {
                c = kReplacementCharacter;
            }
            appendCodePoint(out, c);
        }
        return out;
    }

    ByteReader in_;
};

// All six fields are read in the order writeSeriesData writes them and then checked together, so
// one missing field drops the whole entry.
std::optional<TSeriesValue> readEntry(ValueReader& in) {
    TSeriesValue e;
    const auto value = in.number();
    auto label = in.text();
    const auto major = in.boolean();
    auto hint = in.text();
    const auto offsetX = in.integer();
    const auto offsetY = in.integer();
    if (!value || !label || !major || !hint || !offsetX || !offsetY)
        return std::nullopt;
    e.Value = *value;
    e.Label = std::move(*label);
    e.Major = *major;
    e.Hint = std::move(*hint);
    e.OffsetX = *offsetX;
    e.OffsetY = *offsetY;
    return e;
}

} // namespace

// The layout is a List tag and the entry count, then per entry an Extended tag with the value,
// Label, a True or False tag, Hint, OffsetX and OffsetY, and finally a Null tag.
std::vector<std::uint8_t> writeSeriesData(const TSeriesValues& values) {
    ByteWriter out;
    out.u8(static_cast<std::uint8_t>(StreamValue::List));
    writeInteger(out, static_cast<std::int32_t>(values.size()));
    for (const TSeriesValue& e : values) {
        out.u8(static_cast<std::uint8_t>(StreamValue::Extended));
        writeExtended(out, e.Value);
        writeString(out, e.Label);
        out.u8(static_cast<std::uint8_t>(e.Major ? StreamValue::True : StreamValue::False));
        writeString(out, e.Hint);
        writeInteger(out, e.OffsetX);
        writeInteger(out, e.OffsetY);
    }
    out.u8(static_cast<std::uint8_t>(StreamValue::Null));
    return std::move(out).take();
}

Result<TSeriesValues> readSeriesData(std::span<const std::uint8_t> bytes) {
    ValueReader in(bytes);
    if (!in.tag(StreamValue::List))
        return Error::format(kKnobValuesDamagedText);
    const auto count = in.integer();
    // A count larger than the remaining bytes could hold at kSmallestEntry bytes each is refused
    // before reserve, so a damaged count cannot ask for a large allocation: 100 bytes left allow
    // at most 7 entries.
    if (!count || *count < 0 || static_cast<std::size_t>(*count) > in.remaining() / kSmallestEntry)
        return Error::format(kKnobValuesDamagedText);
    TSeriesValues values;
    values.reserve(static_cast<std::size_t>(*count));
    for (std::int32_t i = 0; i < *count; ++i) {
        auto entry = readEntry(in);
        if (!entry)
            return Error::format(kKnobValuesDamagedText);
        values.push_back(std::move(*entry));
    }
    // The closing Null tag must follow the last entry; without it the stream counts as damaged
    // even when every entry was read.
    if (!in.tag(StreamValue::Null))
        return Error::format(kKnobValuesDamagedText);
    return values;
}

} // namespace harvik::chart
