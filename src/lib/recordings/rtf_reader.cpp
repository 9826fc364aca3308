#include "recordings/rtf_reader.h"

#include "recordings/messages.h"
#include "recordings/rtf_keywords.h"
#include "util/cp1251.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace harvik {
namespace {

// This is where character data goes: into comment text, into the name of a font table entry, into
// the colour table, or nowhere.
enum class Destination : std::uint8_t { Text, FontTable, ColorTable, Skip };

// Character properties as the input states them; fonts and colours are resolved through the
// tables only when text is handed to the document.
struct CharState {
    int font = 0;
    int halfPoints = kDefaultHalfPoints;
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const CharState&) const = default;
};

// What a group restores when it closes.
struct GroupState {
    CharState chars;
    Alignment alignment = Alignment::Left;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
};

// present tells "\b", which has no parameter and turns bold on, apart from "\b0".
struct Parameter {
    bool present = false;
    int value = 0;
};

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Text made only of spaces comes back empty; "  Arial " becomes "Arial".
std::string trimSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

class RtfParser {
public:
    // rtf starts just after the opening brace of the document.
    explicit RtfParser(std::string_view rtf) : in_(rtf) {}

    // The loop stops at the end of the input or at the '}' that closes the document's group.
    // flushText afterwards hands over the last run, and the alignment in force at that point goes
    // to finish.
    CommentDocument parse() {
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{') {
                openGroup();
            } else if (c == '}') {
                if (!closeGroup())
                    break;
            } else if (c == '\\') {
                readControl();
            } else {
                rawByte(static_cast<unsigned char>(c));
            }
        }
        flushText();
        return builder_.finish(state_.alignment);
    }

private:
    void openGroup() {
        fallbackToSkip_ = 0;
        // With the document's group counted, at most kMaxRtfGroupDepth levels save state. Deeper
        // groups only raise flattenedDepth_, so property changes made inside them stay in force in
        // the enclosing level after they close.
        if (outer_.size() + 1 < kMaxRtfGroupDepth)
            outer_.push_back(state_);
        else
            ++flattenedDepth_;
    }

    // False when the document's own group closes.
    bool closeGroup() {
        fallbackToSkip_ = 0;
        // Flattened groups close first because they were the last ones opened.
        if (flattenedDepth_ > 0) {
            --flattenedDepth_;
            return true;
        }
        // An empty stack means this brace closes the document's group, so parsing stops and any
        // bytes after it are never read.
        if (outer_.empty())
            return false;
        state_ = outer_.back();
        outer_.pop_back();
        return true;
    }

    void readControl() {
        // A backslash that is the last byte of the input is dropped.
        if (pos_ >= in_.size())
            return;
        if (isLetter(in_[pos_]))
            readControlWord();
        else
            readControlSymbol(in_[pos_++]);
    }

    void readControlWord() {
        const std::size_t start = pos_;
        while (pos_ < in_.size() && isLetter(in_[pos_]))
            ++pos_;
        const RtfKeyword keyword = findRtfKeyword(in_.substr(start, pos_ - start));
        const Parameter parameter = readParameter();
        // One space after a control word is its delimiter and not text.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;

        // \binN skips its N bytes even inside a skipped destination, so raw data is never read as
        // RTF. A negative N skips nothing, and an N past the end stops at the end.
        if (keyword.action == RtfAction::Binary) {
            const auto length = static_cast<std::size_t>(std::max(parameter.value, 0));
            pos_ += std::min(length, in_.size() - pos_);
            return;
        }
        // While fallback characters remain, a control word takes the place of one of them and is
        // dropped.
        if (state_.destination == Destination::Skip || skipFallback())
            return;
        applyKeyword(keyword, parameter);
    }

    // An optional signed decimal number; values beyond the int range are clamped.
    Parameter readParameter() {
        // '-' is read as a sign only when a digit follows; otherwise it is left in place and the
        // word has no parameter.
        const bool negative = pos_ + 1 < in_.size() && in_[pos_] == '-' && isDigit(in_[pos_ + 1]);
        if (negative)
            ++pos_;
        if (pos_ >= in_.size() || !isDigit(in_[pos_]))
            return {};
        constexpr std::int64_t kLimit = 2'000'000'000;
        std::int64_t value = 0;
        while (pos_ < in_.size() && isDigit(in_[pos_]))
            value = std::min(value * 10 + (in_[pos_++] - '0'), kLimit);
        return {true, static_cast<int>(negative ? -value : value)};
    }

    void readControlSymbol(char symbol) {
        // The hex digits are consumed before the skip checks, so a \'hh in skipped text does not
        // leave its digits behind to be read as text.
        int byte = -1;
        if (symbol == '\'')
            byte = readHexByte();
        if (state_.destination == Destination::Skip || skipFallback())
            return;
        switch (symbol) {
        case '\'':
            // If only the first hex digit is valid, it has been consumed and nothing is produced.
            if (byte >= 0)
                character(cp1251CodePoint(static_cast<unsigned char>(byte)));
            break;
        case '\\':
        case '{':
        case '}':
            character(static_cast<char32_t>(symbol));
            break;
        case '~':
            character(0x00A0);
            break;
        case '_':
            character('-');
            break;
        // A backslash followed by a raw line break counts as \par.
        case '\r':
        case '\n':
            endParagraph();
            break;
        // Every group marked with \* is skipped, whether or not the word after it is known.
        case '*':
            state_.destination = Destination::Skip;
            break;
        default: // optional hyphens, index marks and unknown symbols
            break;
        }
    }

    // The two hex digits after \' as a byte, or -1 when they are not there.
    int readHexByte() {
        int value = 0;
        for (int digit = 0; digit < 2; ++digit) {
            const int v = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
            if (v < 0)
                return -1;
            value = value * 16 + v;
            ++pos_;
        }
        return value;
    }

    // Characters that stand in for a \u character in readers without Unicode are dropped.
    bool skipFallback() {
        // Each raw character, symbol or control word read while the count is positive uses up one
        // and is dropped.
        if (fallbackToSkip_ == 0)
            return false;
        --fallbackToSkip_;
        return true;
    }

    void applyKeyword(const RtfKeyword& keyword, Parameter parameter) {
        // These actions work the same in the text and in both tables; the remaining ones depend on
        // the current destination.
        switch (keyword.action) {
        case RtfAction::SkipDestination:
            state_.destination = Destination::Skip;
            return;
        case RtfAction::FontTable:
            state_.destination = Destination::FontTable;
            fontName_.clear();
            return;
        case RtfAction::ColorTable:
            state_.destination = Destination::ColorTable;
            colors_.clear();
            colorEntry_ = {};
            return;
        case RtfAction::Unicode:
            unicodeCharacter(parameter.value);
            return;
        case RtfAction::UnicodeSkip:
            // A negative count becomes 0, so no fallback characters are dropped.
            state_.unicodeSkip = std::max(parameter.value, 0);
            return;
        case RtfAction::Character:
            character(keyword.character);
            return;
        default:
            break;
        }
        if (state_.destination == Destination::FontTable)
            applyFontTableWord(keyword, parameter);
        else if (state_.destination == Destination::ColorTable)
            applyColorTableWord(keyword, parameter);
        else
            applyTextWord(keyword, parameter);
    }

    void applyFontTableWord(const RtfKeyword& keyword, Parameter parameter) {
        if (keyword.action != RtfAction::Font)
            return;
        // \fN inside the font table starts entry N; its name gathers in fontName_ until the next
        // ';'.
        fontEntry_ = parameter.value;
        fontName_.clear();
    }

    void applyColorTableWord(const RtfKeyword& keyword, Parameter parameter) {
        // Components are clamped to 0-255, and a word without a number gives 0.
        const auto component = static_cast<std::uint8_t>(std::clamp(parameter.value, 0, 255));
        if (keyword.action == RtfAction::Red)
            colorEntry_.red = component;
        else if (keyword.action == RtfAction::Green)
            colorEntry_.green = component;
        else if (keyword.action == RtfAction::Blue)
            colorEntry_.blue = component;
    }

    void applyTextWord(const RtfKeyword& keyword, Parameter parameter) {
        CharState& chars = state_.chars;
        // A word with no number, or with a nonzero one, turns the property on; "\b0" turns it off.
        const bool on = !parameter.present || parameter.value != 0;
        switch (keyword.action) {
        case RtfAction::DefaultFont:
            defaultFont_ = parameter.value;
            // \deffN also sets the current font, and it is the font that \plain restores and that
            // resolve falls back to.
            chars.font = parameter.value;
            break;
        case RtfAction::Font:
            chars.font = parameter.value;
            break;
        case RtfAction::FontSize:
            chars.halfPoints =
                clampHalfPoints(parameter.present ? parameter.value : kDefaultHalfPoints);
            break;
        case RtfAction::Color:
            chars.color = parameter.value;
            break;
        case RtfAction::Bold:
            chars.bold = on;
            break;
        case RtfAction::Italic:
            chars.italic = on;
            break;
        case RtfAction::Underline:
            chars.underline = on;
            break;
        case RtfAction::UnderlineNone:
            chars.underline = false;
            break;
        case RtfAction::Plain:
            // \plain keeps only the default font and leaves the alignment as it is.
            chars = CharState{.font = defaultFont_};
            break;
        case RtfAction::ParagraphDefault:
            state_.alignment = Alignment::Left;
            break;
        case RtfAction::Align:
            state_.alignment = keyword.alignment;
            break;
        case RtfAction::ParagraphBreak:
            endParagraph();
            break;
        default:
            break;
        }
    }

    // \uN: N is a UTF-16 unit, negative above 32767; a pair of surrogates makes one character.
    void unicodeCharacter(int value) {
        fallbackToSkip_ = state_.unicodeSkip;
        const int unit = value < 0 ? value + 65536 : value;
        if (unit < 0 || unit > 0x10FFFF) {
            highSurrogate_ = 0;
            return;
        }
        const auto c = static_cast<char32_t>(unit);
        if (isHighSurrogate(c)) {
            highSurrogate_ = c;
            return;
        }
        const char32_t high = std::exchange(highSurrogate_, 0);
        if (!isLowSurrogate(c))
            character(c);
        else if (high != 0)
            character(0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
    }

    void rawByte(unsigned char byte) {
        // Raw line breaks are layout in RTF, not text.
        if (byte == '\r' || byte == '\n' || state_.destination == Destination::Skip ||
            skipFallback())
            return;
        // ';' ends a font entry, which is stored under the last \fN number, so a repeated number
        // replaces the earlier name. It also ends a colour entry, which is appended, so a colour's
        // index is its position in the table.
        if (byte == ';' && state_.destination == Destination::FontTable) {
            fonts_[fontEntry_] = trimSpaces(fontName_);
            fontName_.clear();
        } else if (byte == ';' && state_.destination == Destination::ColorTable) {
            colors_.push_back(colorEntry_);
            colorEntry_ = {};
        } else {
            // Any other raw byte is a code page 1251 character.
            character(cp1251CodePoint(byte));
        }
    }

    void character(char32_t c) {
        // Any character that arrives between a high surrogate and its low one breaks the pair.
        highSurrogate_ = 0;
        if (!isCommentCharacter(c))
            return;
        if (state_.destination == Destination::FontTable) {
            // Control characters are kept out of font names.
            if (c >= 0x20)
                appendCodePoint(fontName_, c);
            return;
        }
        if (state_.destination != Destination::Text)
            return;
        // When the properties have changed since the pending text began, that text is handed over
        // first, so each run holds one CharState.
        if (!pending_.empty() && pendingChars_ != state_.chars)
            flushText();
        pendingChars_ = state_.chars;
        appendCodePoint(pending_, c);
    }

    void flushText() {
        // Fonts and colours are resolved here, so a run uses the table entries read before it is
        // handed over.
        builder_.appendText(pending_, resolve(pendingChars_));
        pending_.clear();
    }

    void endParagraph() {
        // Paragraph breaks inside the tables are ignored.
        if (state_.destination != Destination::Text)
            return;
        flushText();
        builder_.endParagraph(state_.alignment);
    }

    CharFormat resolve(const CharState& chars) const {
        CharFormat format;
        auto font = fonts_.find(chars.font);
        // A font number missing from the table falls back to the default font; if that is missing
        // too, fontName keeps its CharFormat default.
        if (font == fonts_.end())
            font = fonts_.find(defaultFont_);
        if (font != fonts_.end())
            format.fontName = font->second;
        format.halfPoints = chars.halfPoints;
        // A colour index outside the table leaves the CharFormat default. Entry 0, the empty first
        // entry, holds a default-constructed Rgb.
        if (chars.color >= 0 && static_cast<std::size_t>(chars.color) < colors_.size())
            format.color = colors_[chars.color];
        format.bold = chars.bold;
        format.italic = chars.italic;
        format.underline = chars.underline;
        return format;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    GroupState state_;
    // These are the states that the enclosing groups restore as they close, innermost last.
    std::vector<GroupState> outer_;
    int flattenedDepth_ = 0;
    int fallbackToSkip_ = 0;
    // A high surrogate waiting for its low half, or 0 when none is waiting.
    char32_t highSurrogate_ = 0;

    int defaultFont_ = 0;
    std::map<int, std::string> fonts_;
    // The number of the font table entry whose name is being read.
    int fontEntry_ = 0;
    std::string fontName_;
    std::vector<Rgb> colors_; // the automatic colour of an empty entry is black
    Rgb colorEntry_;

    // The UTF-8 text of the current run; pendingChars_ holds its properties.
    std::string pending_;
    CharState pendingChars_;
    CommentBuilder builder_;
};

// Returns an empty view when the bytes are all white space.
std::string_view skipWhiteSpace(std::string_view bytes) {
    const auto first = bytes.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos ? std::string_view{} : bytes.substr(first);
}

} // namespace

bool looksLikeRtf(std::string_view bytes) {
    return skipWhiteSpace(bytes).starts_with("{\\rtf");
}

Result<CommentDocument> parseRtf(std::string_view rtf) {
    if (!looksLikeRtf(rtf))
        return Error::format(std::string(kNotRtfMessage));
    // substr(1) drops the opening brace, so the document's own '}' finds the group stack empty.
    return RtfParser(skipWhiteSpace(rtf).substr(1)).parse();
}

CommentDocument readCommentText(std::string_view bytes, const CharFormat& plainTextFormat) {
    Result<CommentDocument> rtf = parseRtf(bytes);
    // Bytes that do not start with "{\rtf" are read as plain text; once the prefix is present,
    // parse always returns a document.
    if (rtf)
        return std::move(rtf).value();
    return fromPlainText(bytes, plainTextFormat);
}

} // namespace harvik
