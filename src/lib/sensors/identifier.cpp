/*
 * Formats GUID bytes as upper-case hex text and makes new random version-4 identifiers from
 * std::random_device.
 */
#include "sensors/identifier.h"

#include <random>

namespace harvik::sensors {

std::string identifierFromBytes(const std::array<std::uint8_t, 16>& guid) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(kIdentifierLength);
    for (const std::uint8_t b : guid) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

std::string newIdentifier() {
    std::random_device source;
    std::array<std::uint8_t, 16> guid{};
    // Each of the four 32-bit draws fills four bytes, lowest byte first.
    for (std::size_t i = 0; i < guid.size(); i += 4) {
        const std::uint32_t word = source();
        for (std::size_t k = 0; k < 4; ++k)
            guid[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    // For example, byte 7 of 0xA3 becomes 0x43, and byte 8 of 0xFF becomes 0xBF.
    guid[7] = static_cast<std::uint8_t>((guid[7] & 0x0F) | 0x40);
    guid[8] = static_cast<std::uint8_t>((guid[8] & 0x3F) | 0x80);
    return identifierFromBytes(guid);
}

} // namespace harvik::sensors
