/*
 * Checks conversion between plain text and comment documents. fromPlainText splits bytes into
 * paragraphs in a given font, toPlainText writes them back, and a round trip must give an equal
 * document. The parameterized cases list only the expected lines, which the test rebuilds into a
 * document with CommentBuilder. Further tests cover isEmpty, readCommentText choosing RTF or plain
 * text from the bytes, and how CommentBuilder merges runs.
 */
#include "recordings/comment_document.h"
#include "recordings/rtf_reader.h"

#include "rtf_test_documents.h"

#include <gtest/gtest.h>

namespace harvik {
namespace {

// Plain text carries no formatting, so every run takes this font.
const CharFormat kWindowFont = format("Tahoma", 18);

struct PlainTextCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

class PlainText : public testing::TestWithParam<PlainTextCase> {};

TEST_P(PlainText, EachLineBecomesAParagraphInTheGivenFont) {
    CommentBuilder builder;
    for (const std::string& line : GetParam().lines) {
        builder.appendText(line, kWindowFont);
        builder.endParagraph(Alignment::Left);
    }
    EXPECT_EQ(fromPlainText(GetParam().bytes, kWindowFont), builder.finish());
}

// A final line ending closes the last line without opening another paragraph, so b followed by two
// newlines ends in one empty line, not two. The tab case splits its literal because \x1bc would
// read as a single hex escape.
const PlainTextCase kPlainTextCases[] = {
    {"Utf8", "Привет\nмир", {"Привет", "мир"}},
    {"Utf8WithByteOrderMark", "\xEF\xBB\xBFПривет", {"Привет"}},
    {"Cp1251", "\xcf\xf0\xe8\xe2\xe5\xf2\r\n\xec\xe8\xf0\r\n", {"Привет", "мир"}},
    {"EveryLineEnding", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
    {"EmptyLinesAreKept", "a\n\n\nb\n\n", {"a", "", "", "b", ""}},
    {"TabsKeptOtherControlsDropped",
     "a\tb\x01\x1b"
     "c",
     {"a\tbc"}},
    {"Empty", "", {}},
};
INSTANTIATE_TEST_SUITE_P(Files, PlainText, testing::ValuesIn(kPlainTextCases),
                         [](const auto& info) { return info.param.name; });

TEST(PlainTextOut, ParagraphsAndLineBreaksEndLines) {
    const CommentDocument doc = document(
        {paragraph({run("a"), run("b\nc", kWindowFont)}), paragraph({}), paragraph({run("\tЁ")})});
    // Each paragraph ends with a newline and a line break inside a run stays a newline. Formatting
    // is dropped.
    EXPECT_EQ(toPlainText(doc), "ab\nc\n\n\tЁ\n");
    EXPECT_EQ(toPlainText({}), "");
}

TEST(PlainTextOut, SavedTextReadsBackEqual) {
    const CommentDocument doc =
        document({paragraph({run("Первая строка", kWindowFont)}), paragraph({}),
                  paragraph({run("\tтретья", kWindowFont)})});
    // The round trip holds only because every run already uses kWindowFont, the font fromPlainText
    // gives back.
    EXPECT_EQ(fromPlainText(toPlainText(doc), kWindowFont), doc);
}

TEST(CommentEmptiness, OnlyWhiteSpaceAndParagraphBreaksAreEmpty) {
    EXPECT_TRUE(isEmpty({}));
    EXPECT_TRUE(isEmpty(document({paragraph({}), paragraph({run(" \t\n")})})));
    EXPECT_FALSE(isEmpty(document({paragraph({}), paragraph({run(" ."), run(" ")})})));
    EXPECT_FALSE(isEmpty(document({paragraph({run("\u00A0x")})})));
}

TEST(CommentText, RtfOrPlainTextAsTheBytesShow) {
    EXPECT_EQ(readCommentText("{\\rtf1 {\\b a}}", kWindowFont),
              document({paragraph({run("a", bold(CharFormat{}))})}));
    EXPECT_EQ(readCommentText("{\\b a}", kWindowFont),
              document({paragraph({run("{\\b a}", kWindowFont)})}));
}

TEST(CommentBuilderForm, JoinsEqualRunsAndDropsEmptyOnes) {
    CommentBuilder builder;
    builder.appendText("a", kWindowFont);
    builder.appendText("", bold(kWindowFont));
    builder.appendText("b", kWindowFont);
    builder.appendText("c", bold(kWindowFont));
    builder.endParagraph(Alignment::Center);
    builder.appendText("d", kWindowFont);
    // The empty bold run is dropped, so a and b join into one run. finish closes the open
    // paragraph with the alignment passed to it.
    EXPECT_EQ(builder.finish(Alignment::Right),
              document({paragraph({run("ab", kWindowFont), run("c", bold(kWindowFont))},
                                  Alignment::Center),
                        paragraph({run("d", kWindowFont)}, Alignment::Right)}));
}

} // namespace
} // namespace harvik
