#pragma once
// Catalogue identifiers: the 16 bytes of a fresh random GUID in memory order, each as two
// upper-case hex digits (32 characters). The empty identifier means "no entry".

#include <array>
#include <cstdint>
#include <string>

namespace harvik::sensors {

inline constexpr std::size_t kIdentifierLength = 32;

// Formats 16 GUID bytes (memory order) as 32 upper-case hex digits.
std::string identifierFromBytes(const std::array<std::uint8_t, 16>& guid);

// A new identifier from 16 random bytes marked as a version-4 GUID: in memory order the version
// nibble is the high nibble of byte 7 (Data3 is little-endian) and the variant bits top byte 8.
std::string newIdentifier();

} // namespace harvik::sensors
