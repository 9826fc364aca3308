#pragma once
// Windows code page 1251 at the file boundary. Strings are UTF-8 inside the program.

#include "util/byte_io.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace harvik {

std::string cp1251ToUtf8(std::string_view cp1251);

// Characters without a code page 1251 form become '?'.
std::string utf8ToCp1251(std::string_view utf8);

bool isValidUtf8(std::string_view text);

// Single characters.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;
void appendCodePoint(std::string& utf8, char32_t c);
// The code point at utf8[pos], advancing pos past it; a malformed sequence yields U+FFFD and
// advances one byte.
char32_t nextCodePoint(std::string_view utf8, std::size_t& pos);
char32_t cp1251CodePoint(unsigned char byte);
// The code page 1251 byte of c, or -1 when the code page has no such character.
int cp1251Byte(char32_t c);

// A short string str[N]: a length byte (at most N) and N bytes of code page 1251 text, unused
// bytes zero. A stored length above N is clamped to N.
std::string readShortString(ByteReader& in, std::size_t capacity);

// Writes N + 1 bytes; text longer than N characters is cut to N.
void writeShortString(ByteWriter& out, std::string_view utf8, std::size_t capacity);

} // namespace harvik
