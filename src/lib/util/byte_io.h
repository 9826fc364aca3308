/*
 * Field-by-field codecs: ByteReader walks a borrowed span with a cursor, and ByteWriter appends to
 * an owned vector. Every reader accessor goes through take(), which either advances pos_ by n or
 * sets the sticky failed_ flag. Once failed_ is set, later reads yield zero or an empty view
 * without moving, so a record can be decoded straight through and checked once. Multi-byte values
 * are assembled byte by byte in le() and be(), so results do not depend on the host's byte order.
 * Signed and floating-point fields reuse the unsigned paths through casts and std::bit_cast.
 */
#pragma once
// Bounds-checked little- and big-endian field readers and writers for fixed-layout records.
// Records are read and written field by field; no struct is ever cast onto bytes.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace harvik {

// Reads fields in sequence from a byte span. A read past the end sets failed() and yields zero;
// callers check failed() once after reading a whole record.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return pos_; }
    // A failed reader reports nothing left, even though pos_ stays where the failure happened.
    std::size_t remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }
    bool failed() const { return failed_; }

    // take(1) has already advanced pos_, so the byte just taken is at pos_ - 1.
    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1) ? bytes_[pos_ - 1] : 0); }
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    bool boolean() { return u8() != 0; }
    std::uint16_t u16le() { return static_cast<std::uint16_t>(le(2)); }
    std::uint32_t u32le() { return static_cast<std::uint32_t>(le(4)); }
    std::uint64_t u64le() { return le(8); }
    std::int16_t i16le() { return static_cast<std::int16_t>(u16le()); }
    std::int32_t i32le() { return static_cast<std::int32_t>(u32le()); }
    std::int64_t i64le() { return static_cast<std::int64_t>(u64le()); }
    // The eight bytes are taken as an IEEE double's bit pattern: bytes 00 00 00 00 00 00 F0 3F
    // read as 1.0.
    double f64le() { return std::bit_cast<double>(u64le()); }
    float f32le() { return std::bit_cast<float>(u32le()); }
    std::uint16_t u16be() { return static_cast<std::uint16_t>(be(2)); }
    std::uint32_t u32be() { return static_cast<std::uint32_t>(be(4)); }

    // Copies n bytes into out; out must hold n bytes.
    void bytes(std::span<std::uint8_t> out) {
        if (take(out.size())) {
            // After take succeeds, pos_ points past the field, so the copy starts out.size() bytes
            // back. On failure out is zeroed, so callers never see stale contents.
            std::memcpy(out.data(), bytes_.data() + pos_ - out.size(), out.size());
        } else {
            std::fill(out.begin(), out.end(), std::uint8_t{0});
        }
    }
    std::span<const std::uint8_t> view(std::size_t n) {
        return take(n) ? bytes_.subspan(pos_ - n, n) : std::span<const std::uint8_t>{};
    }
    void skip(std::size_t n) { take(n); }

private:
    bool take(std::size_t n) {
        // This is written as n > size - pos_, not pos_ + n > size, so a huge n cannot wrap around.
        // pos_ never exceeds size, so the subtraction cannot underflow.
        if (failed_ || n > bytes_.size() - pos_) {
            failed_ = true;
            return false;
        }
        pos_ += n;
        return true;
    }
    std::uint64_t le(std::size_t n) {
        if (!take(n))
            return 0;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v |= std::uint64_t{bytes_[pos_ - n + i]} << (8 * i);
        return v;
    }
    std::uint64_t be(std::size_t n) {
        if (!take(n))
            return 0;
        std::uint64_t v = 0;
        // Each new byte shifts the earlier ones up: bytes 12 34 give 0x1234.
        for (std::size_t i = 0; i < n; ++i)
            v = (v << 8) | bytes_[pos_ - n + i];
        return v;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Appends fields to a growing byte vector.
class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::size_t reserve) { out_.reserve(reserve); }

    std::size_t size() const { return out_.size(); }
    // data() is limited to lvalues, so a temporary writer cannot hand out a reference into a
    // vector about to be destroyed. take() moves the vector out of an rvalue writer.
    const std::vector<std::uint8_t>& data() const& { return out_; }
    std::vector<std::uint8_t> take() && { return std::move(out_); }

    void u8(std::uint8_t v) { out_.push_back(v); }
    void i8(std::int8_t v) { u8(static_cast<std::uint8_t>(v)); }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void u16le(std::uint16_t v) { le(v, 2); }
    void u32le(std::uint32_t v) { le(v, 4); }
    void u64le(std::uint64_t v) { le(v, 8); }
    void i16le(std::int16_t v) { le(static_cast<std::uint16_t>(v), 2); }
    void i32le(std::int32_t v) { le(static_cast<std::uint32_t>(v), 4); }
    void i64le(std::int64_t v) { le(static_cast<std::uint64_t>(v), 8); }
    void f64le(double v) { le(std::bit_cast<std::uint64_t>(v), 8); }
    void f32le(float v) { le(std::bit_cast<std::uint32_t>(v), 4); }
    void u16be(std::uint16_t v) { be(v, 2); }
    void u32be(std::uint32_t v) { be(v, 4); }
    void bytes(std::span<const std::uint8_t> v) { out_.insert(out_.end(), v.begin(), v.end()); }
    void zeros(std::size_t n) { out_.insert(out_.end(), n, std::uint8_t{0}); }

private:
    void le(std::uint64_t v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // i counts down from n - 1, so the high byte goes first: 0x1234 with n = 2 gives 12 34. Bits
    // above 8n are dropped, in le() as well.
    void be(std::uint64_t v, std::size_t n) {
        for (std::size_t i = n; i-- > 0;)
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

    std::vector<std::uint8_t> out_;
};

} // namespace harvik
