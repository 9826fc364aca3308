/*
 * Tests writeRtf against parseRtf: the header's code page and tables, escaping to seven-bit
 * output, shared table entries, and round trips of hand-written and random documents. roundTrip
 * sends the writer's output through the reader, so each round-trip test compares a document with
 * what comes back. The random tests also require that writing a parsed document gives the first
 * output byte for byte.
 */
#include "recordings/rtf_reader.h"
#include "recordings/rtf_writer.h"

#include "rtf_test_documents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

namespace harvik {
namespace {

// If parsing fails, this records a failure and returns an empty document, so the caller's equality
// check reports a readable mismatch instead of dereferencing a failed Result.
CommentDocument roundTrip(const CommentDocument& original) {
    const Result<CommentDocument> parsed = parseRtf(writeRtf(original));
    EXPECT_TRUE(parsed.ok());
    return parsed.ok() ? *parsed : CommentDocument{};
}

// Red is colour 1 because the colour table opens with an empty entry before the first semicolon.
// The run's control words \f0\fs20\cf1 come before its text, which ends the paragraph with \par.
TEST(RtfWrite, HeaderDeclaresCodePageAndTables) {
    const std::string rtf =
        writeRtf(document({paragraph({run("a", colored(format("Arial", 20), {255, 0, 0}))})}));
    EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1251"));
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}"), std::string::npos);
    EXPECT_NE(rtf.find("{\\colortbl;\\red255\\green0\\blue0;}"), std::string::npos);
    EXPECT_NE(rtf.find("\\f0\\fs20\\cf1 a\\par"), std::string::npos);
    EXPECT_TRUE(rtf.ends_with("}"));
}

TEST(RtfWrite, CharactersAreEscapedAndOutputIsSevenBit) {
    const std::string rtf = writeRtf(document({paragraph({run("Дa\\{}\t\n中\xF0\x9F\x98\x80")})}));
    EXPECT_NE(rtf.find("\\'c4a\\\\\\{\\}\\tab \\line \\u20013?\\u-10179?\\u-8704?"),
              std::string::npos)
        << rtf;
    EXPECT_TRUE(
        std::ranges::all_of(rtf, [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

// The three runs differ only in bold and italic, so they must share font 0 and colour 1. Any \f1
// or \cf2 would mean a second entry for the same font or colour.
TEST(RtfWrite, EqualFontsAndColoursShareOneTableEntry) {
    const CharFormat red = colored(format("Arial"), {255, 0, 0});
    const std::string rtf = writeRtf(document(
        {paragraph({run("a", red), run("b", bold(red))}), paragraph({run("c", italic(red))})}));
    EXPECT_EQ(rtf.find("\\f1"), std::string::npos);
    EXPECT_EQ(rtf.find("\\cf2"), std::string::npos);
}

struct RoundTripCase {
    const char* name;
    CommentDocument document;
};

class RtfRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RtfRoundTrip, ReadsBackEqual) {
    EXPECT_EQ(roundTrip(GetParam().document), GetParam().document);
}

const CharFormat kArial = format("Arial", 20);

// Text that starts with a digit or a space directly follows a control word such as \cf1. It has to
// come back as text and not be read as part of that word's number or as its ending space.
const RoundTripCase kRoundTripCases[] = {
    {"Empty", document({})},
    {"EmptyParagraphs", document({paragraph({}), paragraph({run("a", kArial)}), paragraph({}),
                                  paragraph({}, Alignment::Center)})},
    {"CyrillicAndOtherScripts",
     document({paragraph({run("Проверка зажигания: №1 «ок» — 5 €", kArial)}),
               paragraph({run("中文 ελληνικά \xF0\x9F\x98\x80 \xC2\x98\xC2\x81", kArial)})})},
    {"Specials", document({paragraph({run("\\{}; \ttab\nline  two  spaces ", kArial)})})},
    {"FontNames",
     document({paragraph({run("a", format("Times New Roman")), run("b", format("Шрифт;{x}\\y")),
                          run("c", format("")), run("d", format("中"))})})},
    {"EveryStyleAndAlignment",
     document(
         {paragraph({run("a", bold(kArial)), run("b", italic(kArial)), run("c", underline(kArial)),
                     run("d", underline(italic(bold(colored(kArial, {1, 2, 3})))))},
                    Alignment::Right),
          paragraph({run("e", format("Arial", 73))}, Alignment::Justify),
          paragraph({run("f", colored(format("Arial", 1), {255, 255, 255}))}, Alignment::Center)})},
    {"TextStartingWithDigitsAndSpaces",
     document({paragraph({run("12", kArial), run(" 3", bold(kArial)), run("-4", kArial)})})},
};
// The lambda gives each case its name as the gtest parameter name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Documents, RtfRoundTrip, testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return info.param.name; });

// Random documents from small pools, so that neighbouring runs often share parts of their
// format, built in normal form as every document the program holds is.
class RandomDocuments {
public:
    explicit RandomDocuments(unsigned seed) : random_(seed) {}

    // Each document has 0 to 5 paragraphs of 0 to 4 runs. Each paragraph takes an alignment cast
    // from 0 to 3.
    CommentDocument next() {
        CommentBuilder builder;
        const int paragraphs = pick(6);
        for (int p = 0; p < paragraphs; ++p) {
            const int runs = pick(5);
            for (int r = 0; r < runs; ++r)
                builder.appendText(text(), format());
            builder.endParagraph(static_cast<Alignment>(pick(4)));
        }
        return builder.finish();
    }

private:
    // Uniform over 0 to count - 1. The std::array sizes passed in narrow to int.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

    std::string text() {
        static constexpr std::array<const char*, 14> kPieces = {"a",
                                                                " ",
                                                                "Щ",
                                                                "ё",
                                                                "\t",
                                                                "\n",
                                                                "\\",
                                                                "{",
                                                                "}",
                                                                ";",
                                                                "?",
                                                                "\u4E2D",
                                                                "\xF0\x9F\x98\x80",
                                                                "\u20AC"};
        std::string s;
        // Pieces are drawn with repeats from 1 to 8 times. A text can therefore hold runs of
        // spaces or backslashes and UTF-8 characters of two, three and four bytes next to ASCII
        // specials.
        const int length = 1 + pick(8);
        for (int i = 0; i < length; ++i)
            s += kPieces[pick(kPieces.size())];
        return s;
    }

    CharFormat format() {
        static constexpr std::array<const char*, 5> kFonts = {"Arial", "Courier New", "", "Тахома",
                                                              "A;B{c}"};
        static constexpr std::array<Rgb, 4> kColors = {Rgb{0, 0, 0}, Rgb{255, 0, 0},
                                                       Rgb{0, 128, 255}, Rgb{17, 34, 51}};
        CharFormat f;
        f.fontName = kFonts[pick(kFonts.size())];
        // 12 + pick(61) gives 12 to 72 half points.
        f.halfPoints = 12 + pick(61);
        f.color = kColors[pick(kColors.size())];
        f.bold = pick(2) == 1;
        f.italic = pick(2) == 1;
        f.underline = pick(2) == 1;
        return f;
    }

    std::mt19937 random_;
};

TEST(RtfRoundTripRandom, RandomDocumentsReadBackEqual) {
    // ASSERT stops at the first mismatch and prints the index and the RTF, so the fixed seed lets
    // the failing document be found again.
    RandomDocuments documents(20240611);
    for (int i = 0; i < 2000; ++i) {
        const CommentDocument original = documents.next();
        const CommentDocument read = roundTrip(original);
        ASSERT_EQ(read, original) << "document " << i << "\n" << writeRtf(original);
    }
}

TEST(RtfRoundTripRandom, ParsedDocumentsWriteIdentically) {
    RandomDocuments documents(7);
    for (int i = 0; i < 200; ++i) {
        const std::string first = writeRtf(documents.next());
        // Writing, reading and writing again must reproduce the bytes. *parseRtf(first) expects
        // that parse to succeed.
        ASSERT_EQ(writeRtf(roundTrip(roundTrip(*parseRtf(first)))), first);
    }
}

} // namespace
} // namespace harvik
