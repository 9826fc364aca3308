/*
 * Converts single characters between UTF-8, code points and code page 1251 bytes for the comment
 * codec. nextCodePoint decodes one sequence, using shapeOf to read its length from the lead byte,
 * and rejects malformed, overlong, surrogate and out-of-range sequences; appendCodePoint encodes
 * in the other direction. cp1251CodePoint finds a byte's code point by converting that one byte
 * with cp1251ToUtf8 and decoding the result. cp1251Byte works the other way through a table of the
 * 128 upper bytes, built once and searched by code point.
 */
#include "recordings/rtf_chars.h"

#include "util/cp1251.h"

#include <algorithm>
#include <array>
#include <utility>

namespace harvik {
namespace {

struct SequenceShape {
    std::size_t length;
    char32_t leadBits;
    char32_t minimum;
};

// Length, payload of the lead byte and smallest code point of a sequence, by its lead byte.
SequenceShape shapeOf(unsigned char lead) {
    if (lead < 0x80)
        return {1, lead, 0};
    if ((lead & 0xE0) == 0xC0)
        return {2, lead & 0x1Fu, 0x80};
    if ((lead & 0xF0) == 0xE0)
        return {3, lead & 0x0Fu, 0x800};
    if ((lead & 0xF8) == 0xF0)
        return {4, lead & 0x07u, 0x10000};
    // Continuation bytes (10xxxxxx) and bytes from 0xF8 up get length 0, so nextCodePoint rejects
    // them as a lead byte.
    return {0, 0, 0};
}

// The 128 upper bytes of the code page, sorted by code point for lookups.
using UpperTable = std::array<std::pair<char32_t, unsigned char>, 128>;

UpperTable makeUpperTable() {
    UpperTable table{};
    for (int b = 0x80; b <= 0xFF; ++b)
        table[b - 0x80] = {cp1251CodePoint(static_cast<unsigned char>(b)),
                           static_cast<unsigned char>(b)};
    // Pairs sort by code point first, which is what lets cp1251Byte search the table by code point
    // with lower_bound.
    std::sort(table.begin(), table.end());
    return table;
}

} // namespace

// Each branch fills the lead byte's payload bits and then six bits per continuation byte; for
// example U+0436 is below 0x800, so it becomes 0xD0 (0xC0 | 0x10) followed by 0xB6 (0x80 | 0x36).
void appendCodePoint(std::string& utf8, char32_t c) {
    if (c < 0x80) {
        utf8.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
        utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        utf8.push_back(static_cast<char>(0xF0 | (c >> 18)));
        utf8.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

char32_t nextCodePoint(std::string_view utf8, std::size_t& pos) {
    const SequenceShape shape = shapeOf(static_cast<unsigned char>(utf8[pos]));
    // When the lead byte has no shape or the sequence would run past the end, only the lead byte
    // is skipped, so the bytes after it are read again as new sequences.
    if (shape.length == 0 || pos + shape.length > utf8.size()) {
        ++pos;
        return kReplacementCharacter;
    }
    char32_t c = shape.leadBits;
    for (std::size_t k = 1; k < shape.length; ++k) {
        const auto b = static_cast<unsigned char>(utf8[pos + k]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kReplacementCharacter;
        }
        c = (c << 6) | (b & 0x3Fu);
    }
    // Catches overlong forms, where C0 80 decodes to 0 and is below the minimum of 0x80, as well
    // as values beyond U+10FFFF and UTF-16 surrogates.
    if (c < shape.minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kReplacementCharacter;
    }
    pos += shape.length;
    return c;
}

char32_t cp1251CodePoint(unsigned char byte) {
    const char single = static_cast<char>(byte);
    const std::string utf8 = cp1251ToUtf8(std::string_view(&single, 1));
    std::size_t pos = 0;
    return nextCodePoint(utf8, pos);
}

int cp1251Byte(char32_t c) {
    if (c < 0x80)
        return static_cast<int>(c);
    // The table is built on the first call with a code point of 0x80 or above and is reused by
    // every later call.
    static const UpperTable table = makeUpperTable();
    const auto it =
        std::lower_bound(table.begin(), table.end(), std::pair<char32_t, unsigned char>{c, 0});
    // The result is -1 when no upper byte of the code page maps to c.
    return it != table.end() && it->first == c ? it->second : -1;
}

} // namespace harvik
