#pragma once
// The formatted comment of a recording as plain data: paragraphs of runs of equally formatted
// text. The comment window converts it to and from its editor; the RTF codec reads and writes it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace harvik {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Rgb&) const = default;
};

enum class Alignment : std::uint8_t { Left, Center, Right, Justify };

// Font sizes are kept in half points, the unit RTF stores them in, so every size survives a
// round trip exactly.
inline constexpr int kDefaultHalfPoints = 24;
inline constexpr int kMinHalfPoints = 1;
inline constexpr int kMaxHalfPoints = 3276;

int clampHalfPoints(int halfPoints);

struct CharFormat {
    std::string fontName; // UTF-8; empty means the editor's default font
    int halfPoints = kDefaultHalfPoints;
    Rgb color;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    double pointSize() const { return halfPoints / 2.0; }
    bool operator==(const CharFormat&) const = default;
};

// Run text is UTF-8; '\t' is a tab and '\n' a line break inside the paragraph.
struct TextRun {
    std::string text;
    CharFormat format;

    bool operator==(const TextRun&) const = default;
};

struct Paragraph {
    std::vector<TextRun> runs;
    Alignment alignment = Alignment::Left;

    bool operator==(const Paragraph&) const = default;
};

struct CommentDocument {
    std::vector<Paragraph> paragraphs;

    bool operator==(const CommentDocument&) const = default;
};

// Characters a comment keeps: everything but byte order marks and the control characters
// other than tab and line break, which editors neither show nor keep.
bool isCommentCharacter(char32_t c);

// Builds a document in its normal form: no empty runs, and no two neighbouring runs of a
// paragraph with the same format. Documents in normal form compare equal exactly when they
// look the same, which is what the RTF round trip relies on.
class CommentBuilder {
public:
    // Adds text to the open paragraph (opening one when needed).
    void appendText(std::string_view utf8, const CharFormat& format);
    // Closes the open paragraph, empty or not, with the given alignment.
    void endParagraph(Alignment alignment);
    // Closes the open paragraph when it holds text (an unterminated last line) and hands over
    // the document.
    [[nodiscard]] CommentDocument finish(Alignment lastAlignment = Alignment::Left);

private:
    CommentDocument document_;
    Paragraph open_;
};

// True when the comment holds nothing but white space and paragraph breaks; such a comment is
// not stored in a recording.
bool isEmpty(const CommentDocument& document);

// The text alone, UTF-8, each paragraph ended by "\n" (line breaks inside a paragraph too).
std::string toPlainText(const CommentDocument& document);

// A plain text file: UTF-8 when the bytes are valid UTF-8 (a byte order mark is dropped),
// otherwise code page 1251. Each line ("\r\n", "\n" or "\r") becomes a paragraph in the given
// format.
CommentDocument fromPlainText(std::string_view bytes, const CharFormat& format);

} // namespace harvik
