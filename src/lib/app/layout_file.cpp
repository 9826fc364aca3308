/*
 * Writes and reads the panel layout text: a fixed header line, then a geometry= line and a state=
 * line whose values are the two byte blobs in standard Base64. decodeLayout accepts only that
 * exact shape, in that order, with nothing after the state line, and refuses any line or Base64
 * text it cannot read.
 */
#include "app/layout_file.h"

#include <array>
#include <optional>
#include <string_view>

namespace harvik::app {
namespace {

constexpr std::string_view kHeader = "HarvikLayout 1\n";
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string toBase64(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Every started group of three bytes becomes four characters; e.g. 5 bytes reserve (5 + 2) / 3
    // * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        // Up to three bytes are packed into 24 bits, first byte highest; missing bytes stay zero.
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        if (n > 1)
            v |= std::uint32_t{bytes[i + 1]} << 8;
        if (n > 2)
            v |= bytes[i + 2];
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text) {
    // Only whole groups of four are read, so unpadded or truncated text is refused.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        std::size_t padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            const bool last = i + 4 == text.size();
            // Padding is accepted only in the final group and only in its last two places; each
            // pad still shifts v so that the real bits stay in position.
            if (c == '=' && last && k >= 2) {
                ++padding;
                v <<= 6;
                continue;
            }
            const auto pos = kAlphabet.find(c);
            // A character outside the alphabet, or a real character after a pad such as "AB=C",
            // refuses the whole text.
            if (pos == std::string_view::npos || padding > 0)
                return std::nullopt;
            v = (v << 6) | static_cast<std::uint32_t>(pos);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        // One pad drops the last byte and two pads the last two, undoing the encoder's n + 1
        // characters.
        if (padding < 2)
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (padding < 1)
            out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// Reads "name=value\n" at the front of text and advances past it.
std::optional<std::string_view> takeLine(std::string_view& text, std::string_view name) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view line = text.substr(0, end);
    // The line is consumed even when its name does not match; decodeLayout then refuses the whole
    // text anyway.
    text.remove_prefix(end + 1);
    // The line must hold at least the name and '='; "geometry=" with nothing after it passes and
    // yields an empty value, which decodes to an empty blob.
    if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != '=')
        return std::nullopt;
    return line.substr(name.size() + 1);
}

} // namespace

std::string encodeLayout(const PanelLayout& layout) {
    return std::string(kHeader) + "geometry=" + toBase64(layout.geometry) +
           "\nstate=" + toBase64(layout.state) + "\n";
}

Result<PanelLayout> decodeLayout(std::string_view text) {
    const Error bad = Error::format("Desktop.cfg is not a panel layout of this program");
    if (text.substr(0, kHeader.size()) != kHeader)
        return bad;
    text.remove_prefix(kHeader.size());
    const auto geometry = takeLine(text, "geometry");
    // The state line is read only when a geometry line was found; any remainder after the state
    // line, even one more newline, refuses the layout.
    const auto state = geometry ? takeLine(text, "state") : std::nullopt;
    if (!state || !text.empty())
        return bad;
    auto geometryBytes = fromBase64(*geometry);
    auto stateBytes = fromBase64(*state);
    if (!geometryBytes || !stateBytes)
        return bad;
    return PanelLayout{std::move(*geometryBytes), std::move(*stateBytes)};
}

} // namespace harvik::app
