/*
 * Holds a recording's formatted comment as paragraphs of runs, builds it in a normal form, and
 * converts it to and from plain text. CommentBuilder collects runs into an open paragraph and
 * moves it into the document at each endParagraph; finish() hands over the result. fromPlainText
 * decodes the bytes, splits them into lines and feeds each line through the builder, so documents
 * made from text follow the same normal form as those from RTF.
 */
#include "recordings/comment_document.h"

#include "util/cp1251.h"
#include "util/cp1251.h"

#include <algorithm>
#include <utility>

namespace harvik {

int clampHalfPoints(int halfPoints) {
    return std::clamp(halfPoints, kMinHalfPoints, kMaxHalfPoints);
}

bool isCommentCharacter(char32_t c) {
    constexpr char32_t kByteOrderMark = 0xFEFF;
    // Only tab and line feed survive among the characters below 0x20; carriage returns are handled
    // by the line splitting in fromPlainText.
    return (c >= 0x20 && c != kByteOrderMark) || c == '\t' || c == '\n';
}

void CommentBuilder::appendText(std::string_view utf8, const CharFormat& format) {
    // Empty text would leave an empty run and break the normal form.
    if (utf8.empty())
        return;
    // Text in the same format as the last run is merged into it, so appending "ab" then "c" in one
    // format gives a single run "abc".
    if (!open_.runs.empty() && open_.runs.back().format == format) {
        open_.runs.back().text += utf8;
        return;
    }
    open_.runs.push_back({std::string(utf8), format});
}

void CommentBuilder::endParagraph(Alignment alignment) {
    open_.alignment = alignment;
    document_.paragraphs.push_back(std::move(open_));
    // open_ is reset explicitly so the next paragraph starts with no runs and Left alignment,
    // whatever the moved-from object holds.
    open_ = {};
}

CommentDocument CommentBuilder::finish(Alignment lastAlignment) {
    // A paragraph with no runs is not closed here, so text ending in a line break gives no
    // trailing empty paragraph: "a\nb" and "a\n" give two and one paragraphs.
    if (!open_.runs.empty())
        endParagraph(lastAlignment);
    return std::move(document_);
}

bool isEmpty(const CommentDocument& document) {
    // Only space, tab and line feed count as white space; any other character makes the comment
    // non-empty.
    for (const Paragraph& paragraph : document.paragraphs)
        for (const TextRun& run : paragraph.runs)
            if (run.text.find_first_not_of(" \t\n") != std::string::npos)
                return false;
    return true;
}

std::string toPlainText(const CommentDocument& document) {
    std::string text;
    for (const Paragraph& paragraph : document.paragraphs) {
        for (const TextRun& run : paragraph.runs)
            text += run.text;
        text += '\n';
    }
    return text;
}

CommentDocument fromPlainText(std::string_view bytes, const CharFormat& format) {
    // A byte order mark is not a comment character, so it goes with the other dropped ones.
    const std::string utf8 = isValidUtf8(bytes) ? std::string(bytes) : cp1251ToUtf8(bytes);

    CommentBuilder builder;
    std::string line;
    // nextCodePoint advances pos past each decoded character, which is why the loop has no
    // increment of its own.
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, pos);
        if (c == '\r' || c == '\n') {
            // Carriage return followed by line feed is one break, so "a\r\nb" gives two
            // paragraphs, not three.
            if (c == '\r' && pos < utf8.size() && utf8[pos] == '\n')
                ++pos;
            // An empty line still closes a paragraph, because appendText drops the empty text but
            // endParagraph runs anyway.
            builder.appendText(line, format);
            builder.endParagraph(Alignment::Left);
            line.clear();
        } else if (isCommentCharacter(c)) {
            appendCodePoint(line, c);
        }
    }
    // The last line has no break; finish() closes it only if it holds text.
    builder.appendText(line, format);
    return builder.finish();
}

} // namespace harvik
