/*
 * Converts between code page 1251 bytes and UTF-8, and reads and writes fixed-size,
 * length-prefixed string fields. Bytes below 0x80 map to themselves, and 0xC0 to 0xFF map to a
 * contiguous range by arithmetic. Bytes 0x80 to 0xBF go through kHighTable, which the reverse
 * direction searches linearly. decodeUtf8 is the one UTF-8 validator behind nextCodePoint,
 * utf8ToCp1251 and isValidUtf8. The first two step past a malformed byte one at a time, while
 * isValidUtf8 stops with false.
 */
#include "util/cp1251.h"

#include <array>
#include <cstdint>
#include <vector>

namespace harvik {
namespace {

// Code points of bytes 0x80-0xBF; 0xC0-0xFF are U+0410-U+044F. Byte 0x98 has no character in
// the code page and maps to U+0098 so that every byte round-trips.
constexpr std::array<char16_t, 64> kHighTable = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is malformed.
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& cp) {
    // i must be below text.size(), since text[i] is read without a check.
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        // cp starts with the lead byte's payload bits, and min is the smallest value that needs
        // this length. This rejects overlong forms such as C0 80 for U+0000.
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > text.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits. For E2 82 AC: 0x2, then (0x2<<6)|0x02 = 0x82, then
        // (0x82<<6)|0x2C = 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Surrogates and values above U+10FFFF are not scalar values, so they count as malformed.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

char32_t cp1251CodePoint(unsigned char b) {
    if (b < 0x80)
        return b;
    // For example, byte 0xC5 gives 0x0410 + 5 = U+0415.
    if (b >= 0xC0)
        return 0x0410 + (b - 0xC0);
    return kHighTable[b - 0x80];
}

int cp1251Byte(char32_t cp) {
    if (cp < 0x80)
        return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F)
        return static_cast<int>(0xC0 + (cp - 0x0410));
    for (std::size_t i = 0; i < kHighTable.size(); ++i)
        if (kHighTable[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

// The byte count follows the size of cp. For example, U+0415 (below 0x800) becomes 0xC0|0x10 = D0,
// then 0x80|0x15 = 95.
void appendCodePoint(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char32_t nextCodePoint(std::string_view utf8, std::size_t& pos) {
    char32_t cp = 0;
    const std::size_t len = decodeUtf8(utf8, pos, cp);
    if (len == 0) {
        ++pos;
        return kReplacementCharacter;
    }
    pos += len;
    return cp;
}

std::string cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (char c : cp1251)
        appendCodePoint(out, cp1251CodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        std::size_t len = decodeUtf8(utf8, i, cp);
        // A malformed byte becomes one '?' and decoding resumes at the next byte: the bytes C3 28
        // give "?(". The output is never longer than the input.
        if (len == 0) {
            out.push_back('?');
            ++i;
            continue;
        }
        const int b = cp1251Byte(cp);
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
        i += len;
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(text, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

// The whole field is consumed even when the text is shorter, so the reader lands on the next
// field. For example, capacity 20 with a stored length of 25 reads 20 characters and advances 21
// bytes.
std::string readShortString(ByteReader& in, std::size_t capacity) {
    const std::size_t length = std::min<std::size_t>(in.u8(), capacity);
    const auto field = in.view(capacity);
    // A field cut short by the end of input gives an empty string, and the reader's failed flag
    // records the short read.
    if (field.size() < length)
        return {};
    return cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(field.data()), length));
}

// The cut counts code page bytes, one per character, not UTF-8 bytes. Zero padding then makes the
// field exactly capacity + 1 bytes.
void writeShortString(ByteWriter& out, std::string_view utf8, std::size_t capacity) {
    std::string encoded = utf8ToCp1251(utf8);
    if (encoded.size() > capacity)
        encoded.resize(capacity);
    out.u8(static_cast<std::uint8_t>(encoded.size()));
    out.bytes({reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size()});
    out.zeros(capacity - encoded.size());
}

} // namespace harvik
