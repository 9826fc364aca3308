#pragma once
// Single characters for the comment codec: UTF-8 code points and their code page 1251 bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace harvik {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

void appendCodePoint(std::string& utf8, char32_t c);

// The code point at utf8[pos], advancing pos past it; a malformed sequence yields U+FFFD and
// advances one byte.
char32_t nextCodePoint(std::string_view utf8, std::size_t& pos);

char32_t cp1251CodePoint(unsigned char byte);

// The code page 1251 byte of c, or -1 when the code page has no such character.
int cp1251Byte(char32_t c);

} // namespace harvik
