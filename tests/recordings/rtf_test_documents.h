/*
 * Builders that turn nested calls into CommentDocument values, so a test can write its expected
 * document inline, and a gtest printer for documents. The format helpers take a CharFormat by
 * value and return a changed copy, so they nest, as in underline(italic(bold(f))).
 */
#pragma once
// Short ways to write expected comment documents in tests, and readable test failure output.

#include "recordings/comment_document.h"

#include <initializer_list>
#include <ostream>

namespace harvik {

inline TextRun run(std::string text, CharFormat format = {}) {
    return {std::move(text), format};
}

inline Paragraph paragraph(std::initializer_list<TextRun> runs,
                           Alignment alignment = Alignment::Left) {
    return {runs, alignment};
}

inline CommentDocument document(std::initializer_list<Paragraph> paragraphs) {
    return {paragraphs};
}

// halfPoints counts half points, so 20 is a 10-point font; any field not set here keeps its
// CharFormat default.
inline CharFormat format(std::string font, int halfPoints = kDefaultHalfPoints) {
    CharFormat f;
    f.fontName = std::move(font);
    f.halfPoints = halfPoints;
    return f;
}

inline CharFormat bold(CharFormat f) {
    f.bold = true;
    return f;
}
inline CharFormat italic(CharFormat f) {
    f.italic = true;
    return f;
}
inline CharFormat underline(CharFormat f) {
    f.underline = true;
    return f;
}
inline CharFormat colored(CharFormat f, Rgb color) {
    f.color = color;
    return f;
}

// gtest finds PrintTo through argument lookup in namespace harvik, so a failed EXPECT_EQ on
// documents lists one line per paragraph and per run instead of raw bytes. Alignment prints as its
// enum number, colour channels print as ints rather than chars, and b, i and u appear only when
// set.
inline void PrintTo(const CommentDocument& document, std::ostream* os) {
    for (const Paragraph& p : document.paragraphs) {
        *os << "\n  paragraph align=" << static_cast<int>(p.alignment) << ":";
        for (const TextRun& r : p.runs) {
            const CharFormat& f = r.format;
            *os << "\n    [" << r.text << "] font='" << f.fontName << "' hp=" << f.halfPoints
                << " rgb=" << int(f.color.red) << "," << int(f.color.green) << ","
                << int(f.color.blue) << (f.bold ? " b" : "") << (f.italic ? " i" : "")
                << (f.underline ? " u" : "");
        }
    }
}

} // namespace harvik
