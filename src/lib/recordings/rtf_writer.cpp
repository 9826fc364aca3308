#include "recordings/rtf_writer.h"

#include "util/cp1251.h"

#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace harvik {
namespace {

// Indexed by Alignment value; Left needs no word because \pard already resets the alignment to
// left.
constexpr std::array<std::string_view, 4> kAlignmentWords = {"", "\\qc", "\\qr", "\\qj"};
static_assert(static_cast<std::size_t>(Alignment::Justify) + 1 == kAlignmentWords.size());

// Fonts and colours numbered in order of first use.
template <class Key> class UseTable {
public:
    // A key seen before keeps its number and a new key gets the next one; the fonts "A", "B", "A"
    // get 0, 1, 0.
    int indexOf(const Key& key) {
        const auto [it, added] = indices_.try_emplace(key, static_cast<int>(order_.size()));
        if (added)
            order_.push_back(key);
        return it->second;
    }
    const std::vector<Key>& entries() const { return order_; }

private:
    std::map<Key, int> indices_;
    std::vector<Key> order_;
};

std::uint32_t packed(Rgb color) {
    // A colour is packed into one integer to serve as a map key, and it is unpacked again when the
    // table is written.
    return (std::uint32_t{color.red} << 16) | (std::uint32_t{color.green} << 8) | color.blue;
}

void appendHexByte(std::string& out, int byte) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    out += "\\'";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

void appendUnicode(std::string& out, char32_t c) {
    const auto appendUnit = [&out](std::uint32_t unit) {
        const int value = unit > 0x7FFF ? static_cast<int>(unit) - 0x10000 : static_cast<int>(unit);
        out += "\\u" + std::to_string(value) + "?";
    };
    if (c < 0x10000) {
        appendUnit(c);
        return;
    }
    appendUnit(0xD800 + ((c - 0x10000) >> 10));
    appendUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
}

enum class TextPlace { Body, FontName };

// Text escaped for RTF. In a font name ";" ends the name, so it is written as a hex byte, and
// tabs and line breaks, which a font name cannot hold, are left out.
void appendText(std::string& out, std::string_view utf8, TextPlace place) {
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, pos);
        // Characters that isCommentCharacter rejects are left out, as are control characters in
        // font names.
        if (!isCommentCharacter(c) || (place == TextPlace::FontName && c < 0x20))
            continue;
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == '\n') {
            out += "\\line ";
        } else if (c == ';' && place == TextPlace::FontName) {
            // This writes ';' as \'3b so that it does not end the font name.
            appendHexByte(out, ';');
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const int byte = cp1251Byte(c); byte >= 0) {
            appendHexByte(out, byte);
        } else {
            appendUnicode(out, c);
        }
    }
}

} // namespace

std::string writeRtf(const CommentDocument& document) {
    UseTable<std::string> fonts;
    UseTable<std::uint32_t> colors;
    std::string body;
    for (const Paragraph& paragraph : document.paragraphs) {
        body += "\\pard";
        body += kAlignmentWords[static_cast<std::size_t>(paragraph.alignment)];
        for (const TextRun& run : paragraph.runs) {
            const CharFormat& format = run.format;
            body += "\\plain\\f" + std::to_string(fonts.indexOf(format.fontName));
            body += "\\fs" + std::to_string(clampHalfPoints(format.halfPoints));
            // Entry 0 of the colour table is the automatic colour; used colours follow it.
            body += "\\cf" + std::to_string(colors.indexOf(packed(format.color)) + 1);
            body += format.bold ? "\\b" : "";
            body += format.italic ? "\\i" : "";
            body += format.underline ? "\\ul" : "";
            body += ' ';
            appendText(body, run.text, TextPlace::Body);
        }
        // Each paragraph ends with \par, which the reader takes as a paragraph break.
        body += "\\par\r\n";
    }

    std::string rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl";
    for (std::size_t i = 0; i < fonts.entries().size(); ++i) {
        rtf += "{\\f" + std::to_string(i) + "\\fnil\\fcharset204 ";
        appendText(rtf, fonts.entries()[i], TextPlace::FontName);
        rtf += ";}";
    }
    // The empty entry before the first ';' is colour 0, the automatic colour, so the body's \cf
    // numbers, which start at 1, point at the right entries.
    rtf += "}\r\n{\\colortbl;";
    for (const std::uint32_t color : colors.entries()) {
        rtf += "\\red" + std::to_string(color >> 16) + "\\green" +
               std::to_string((color >> 8) & 0xFF) + "\\blue" + std::to_string(color & 0xFF) + ";";
    }
    rtf += "}\r\n";
    rtf += body;
    rtf += "}";
    return rtf;
}

} // namespace harvik
