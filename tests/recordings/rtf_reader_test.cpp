/*
 * Checks parseRtf, which turns RTF bytes into a CommentDocument of paragraphs and formatted runs.
 * Most cases share one parameterized test that parses the text and compares it with a document
 * built by the rtf_test_documents helpers. The cases fall into formatting, characters, paragraphs,
 * skipped destinations and malformed input. Separate tests check that bytes not opening as RTF are
 * refused with kNotRtfMessage, and that nesting past kMaxRtfGroupDepth is read flat without losing
 * text.
 */
#include "recordings/rtf_reader.h"

#include "recordings/messages.h"
#include "rtf_test_documents.h"

#include <gtest/gtest.h>

#include <string>

namespace harvik {
namespace {

const CharFormat kPlain;
const CharFormat kArial = format("Arial");
const CharFormat kTimes = format("Times New Roman");

struct ParseCase {
    const char* name;
    std::string rtf;
    CommentDocument expected;
};

// Lets gtest print a failing case by its name instead of its RTF bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class RtfParse : public testing::TestWithParam<ParseCase> {};

TEST_P(RtfParse, ReadsTheDocument) {
    const Result<CommentDocument> parsed = parseRtf(GetParam().rtf);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(*parsed, GetParam().expected);
}

// Opens the document and declares f0 as Arial, the \deff0 default, and f1 as Times New Roman. Each
// case appends its body and the closing brace.
const std::string kFonts =
    R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fswiss\fcharset204 Arial;})"
    R"({\f1\froman\fcharset204 Times New Roman;}})";

const ParseCase kFormattingCases[] = {
    {"PlainText", R"({\rtf1 Hello world})", document({paragraph({run("Hello world")})})},
    {"RunsOfEachStyle", kFonts + R"(\fs20 a\b b\b0\i c\i0\ul d\ulnone e\uldb f\ul0 g})",
     document(
         {paragraph({run("a", format("Arial", 20)), run("b", bold(format("Arial", 20))),
                     run("c", italic(format("Arial", 20))),
                     run("d", underline(format("Arial", 20))), run("e", format("Arial", 20)),
                     run("f", underline(format("Arial", 20))), run("g", format("Arial", 20))})})},
    {"PlainResetsCharacterFormat", kFonts + R"(\f1\fs30\b\i\ul x\plain y})",
     document({paragraph(
         {run("x", underline(italic(bold(format("Times New Roman", 30))))), run("y", kArial)})})},
    {"FontSwitchesAndOddHalfPoints", kFonts + R"(\f1\fs21 a\f0 b\f7 c})",
     document(
         {paragraph({run("a", format("Times New Roman", 21)), run("bc", format("Arial", 21))})})},
    {"DefaultFontFromDeff", R"({\rtf1\deff1{\fonttbl{\f0 Arial;}{\f1 Verdana;}}x\f0 y\plain z})",
     document({paragraph(
         {run("x", format("Verdana")), run("y", kArial), run("z", format("Verdana"))})})},
    {"FontTableWithoutInnerGroupsAndWithPanose",
     R"({\rtf1{\fonttbl\f0\fnil Courier New;)"
     R"(\f1{\*\panose 02020603050405020304}\fcharset204{\*\falt Tms} Tahoma ;}\f1 t})",
     document({paragraph({run("t", format("Tahoma"))})})},
    {"CyrillicFontName", R"({\rtf1{\fonttbl{\f0 \'c0\'f0\'e8\'e0\'eb\'3b1;}}x})",
     document({paragraph({run("x", format("Ариал;1"))})})},
    {"ColourTable",
     kFonts + R"({\colortbl;\red255\green0\blue0;\red0\green128\blue255;})"
              R"(\cf1 r\cf2 b\cf0 a\cf9 x})",
     document({paragraph({run("r", colored(kArial, {255, 0, 0})),
                          run("b", colored(kArial, {0, 128, 255})), run("ax", kArial)})})},
    {"ColourTableWithoutAutomaticEntry", R"({\rtf1{\colortbl\red1\green2\blue3;}\cf0 a\cf1 b})",
     document({paragraph({run("a", colored(kPlain, {1, 2, 3})), run("b")})})},
    {"OutOfRangeComponentsAreClamped", R"({\rtf1{\colortbl;\red999\green-5\blue256;}\cf1 a})",
     document({paragraph({run("a", colored(kPlain, {255, 0, 255}))})})},
    {"GroupsRestoreFormatting", kFonts + R"(a{\b b{\i\f1 c}d}e})",
     document({paragraph({run("a", kArial), run("b", bold(kArial)), run("c", italic(bold(kTimes))),
                          run("d", bold(kArial)), run("e", kArial)})})},
    {"FontSizeIsClamped", R"({\rtf1\fs99999999999999 a\fs0 b\fs c})",
     document({paragraph(
         {run("a", format("", kMaxHalfPoints)), run("b", format("", kMinHalfPoints)), run("c")})})},
};
INSTANTIATE_TEST_SUITE_P(Formatting, RtfParse, testing::ValuesIn(kFormattingCases),
                         [](const auto& info) { return info.param.name; });

const ParseCase kCharacterCases[] = {
    {"Cp1251HexEscapes", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2, \'a8\'b8\'b9})",
     document({paragraph({run("Привет, Ёё№")})})},
    {"RawCp1251Bytes", "{\\rtf1 \xcf\xf0\xe8}", document({paragraph({run("При")})})},
    {"UnicodeWithFallback", R"({\rtf1\uc1\u1055?\u1088?\u-3?!})",
     document({paragraph({run("Пр\uFFFD!")})})},
    {"UnicodeFallbackAsHexEscape", R"({\rtf1\u1055\'cf x})", document({paragraph({run("П x")})})},
    {"UnicodeSkipCountIsGroupScoped", R"({\rtf1{\uc2\u1055??}\u1056?\uc0\u1057 a})",
     document({paragraph({run("ПРСa")})})},
    {"SurrogatePair", R"({\rtf1\u-10179?\u-8704?})",
     document({paragraph({run("\xF0\x9F\x98\x80")})})},
    {"LoneSurrogatesAreDropped", R"({\rtf1 a\u-10179?b\u-8704?c})",
     document({paragraph({run("abc")})})},
    {"ControlSymbols", R"({\rtf1 \\\{\}\~x\-y\_z\:})",
     document({paragraph({run("\\{}\u00A0xy-z")})})},
    {"CharacterWords",
     R"({\rtf1 a\tab b\line c\emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet})",
     document({paragraph({run("a\tb\nc\u2014\u2013\u2018\u2019\u201C\u201D\u2022")})})},
    {"SourceLineBreaksAreNotText", "{\\rtf1 a\r\nb\nc\r d}", document({paragraph({run("abc d")})})},
    {"ControlCharactersAreDropped", R"({\rtf1 a\'00\'01\'0d\'09b\u7?c\u-257?})",
     document({paragraph({run("a\tbc")})})},
    {"BadHexEscape", R"({\rtf1 a\'zzb\'4})", document({paragraph({run("azzb")})})},
    {"UnknownWordsKeepTheirText", R"({\rtf1 {\foo\bar12 text}\expndtw-2 more})",
     document({paragraph({run("textmore")})})},
};
INSTANTIATE_TEST_SUITE_P(Characters, RtfParse, testing::ValuesIn(kCharacterCases),
                         [](const auto& info) { return info.param.name; });

// A final \par closes the last paragraph without opening an empty one, though bare \par marks each
// still give one. Alignment carries across \par until \pard resets it. A backslash before a raw
// line break is a paragraph break. \cell becomes a tab, and \row, \page and \sect end paragraphs.
const ParseCase kParagraphCases[] = {
    {"ParagraphBreaks", R"({\rtf1 a\par b\par\par c})",
     document(
         {paragraph({run("a")}), paragraph({run("b")}), paragraph({}), paragraph({run("c")})})},
    {"FinalParagraphMarkEndsTheText", R"({\rtf1 a\par })", document({paragraph({run("a")})})},
    {"EmptyDocument", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}})", document({})},
    {"OnlyEmptyParagraphs", R"({\rtf1\par\par})", document({paragraph({}), paragraph({})})},
    {"Alignment", R"({\rtf1\qc a\par b\par\pard c\par\qr d\par\qj e\par\ql f})",
     document({paragraph({run("a")}, Alignment::Center), paragraph({run("b")}, Alignment::Center),
               paragraph({run("c")}), paragraph({run("d")}, Alignment::Right),
               paragraph({run("e")}, Alignment::Justify), paragraph({run("f")})})},
    {"EscapedLineBreakIsAParagraph", "{\\rtf1 a\\\nb\\\rc}",
     document({paragraph({run("a")}), paragraph({run("b")}), paragraph({run("c")})})},
    {"PageSectionAndRowBreaks", R"({\rtf1 a\cell b\cell\row c\page d\sect})",
     document({paragraph({run("a\tb\t")}), paragraph({run("c")}), paragraph({run("d")})})},
};
INSTANTIATE_TEST_SUITE_P(Paragraphs, RtfParse, testing::ValuesIn(kParagraphCases),
                         [](const auto& info) { return info.param.name; });

// Starred unknown groups and info, stylesheet, header, picture and object groups are skipped
// whole, including any \par inside. \bin takes its count of raw bytes, so braces and backslashes
// within those 6 bytes are not structure, and a count past the end skips the rest. Fields keep
// their result with its formatting and drop the instruction, starred or not. \pntext stays as text
// while the starred \pn group is skipped.
const ParseCase kSkippedCases[] = {
    {"IgnorableDestinations",
     R"({\rtf1{\*\generator Riched20 10.0;}{\*\unknown x}{\info{\title T}{\author A}})"
     R"({\stylesheet{\s0 Normal;}}{\header H}a})",
     document({paragraph({run("a")})})},
    {"PictureDataIsSkipped",
     R"({\rtf1 a{\pict\wmetafile8\picw100\pich100 0123456789abcdef\par fedcba}b})",
     document({paragraph({run("ab")})})},
    {"BinaryDataMayHoldBraces", "{\\rtf1 a{\\pict\\bin6 }}{{\\}}b}",
     document({paragraph({run("ab")})})},
    {"BinaryLengthPastTheEnd", R"({\rtf1 a\bin99999999999 bcd})",
     document({paragraph({run("a")})})},
    {"ObjectsAreSkippedWhole",
     R"({\rtf1 a{\object\objemb{\*\objdata 0102}{\result{\pict 00} shown}}b})",
     document({paragraph({run("ab")})})},
    {"FieldKeepsItsResult",
     R"({\rtf1 see {\field{\*\fldinst{HYPERLINK "http://x"}}{\fldrslt{\ul link}}} now})",
     document({paragraph({run("see "), run("link", underline(kPlain)), run(" now")})})},
    {"FieldInstructionWithoutStar", R"({\rtf1 {\field{\fldinst PAGE}{\fldrslt 7}}})",
     document({paragraph({run("7")})})},
    {"ListNumberTextIsKept", R"({\rtf1{\*\pn\pnlvlblt{\pntxtb\'b7}}{\pntext\'95\tab}item})",
     document({paragraph({run("\u2022\titem")})})},
    {"ParagraphMarkInSkippedGroupIsIgnored", R"({\rtf1 a{\*\x\par}b})",
     document({paragraph({run("ab")})})},
};
INSTANTIATE_TEST_SUITE_P(Skipped, RtfParse, testing::ValuesIn(kSkippedCases),
                         [](const auto& info) { return info.param.name; });

const ParseCase kMalformedCases[] = {
    {"MissingClosingBraces", R"({\rtf1 a{\b b)",
     document({paragraph({run("a"), run("b", bold(kPlain))})})},
    {"TextAfterTheDocumentIsIgnored", R"({\rtf1 a}b}c)", document({paragraph({run("a")})})},
    {"TrailingBackslash", "{\\rtf1 a\\", document({paragraph({run("a")})})},
    {"LeadingWhiteSpace", "\r\n {\\rtf1 a}", document({paragraph({run("a")})})},
    {"HugeUnicodeSkip", R"({\rtf1 {\uc2000000000\u1055 skipped}a})",
     document({paragraph({run("Пa")})})},
};
INSTANTIATE_TEST_SUITE_P(Malformed, RtfParse, testing::ValuesIn(kMalformedCases),
                         [](const auto& info) { return info.param.name; });

TEST(RtfParseRefusal, BytesThatAreNotRtf) {
    // The bytes must start with a brace followed at once by \rtf. A space after the brace, a
    // missing brace or a cut-off \rt all fail.
    for (const char* bytes : {"", "Hello", "{\\rt", " \\rtf1 {}", "{ \\rtf1}"}) {
        const Result<CommentDocument> parsed = parseRtf(bytes);
        ASSERT_FALSE(parsed.ok()) << bytes;
        EXPECT_EQ(parsed.error(), kNotRtfMessage);
    }
}

// Groups nest without limit in the input, never in the reader: deeper groups are read as if
// flattened, so their text still appears and nothing overflows.
TEST(RtfParseNesting, DeepNestingIsBounded) {
    // This is far deeper than kMaxRtfGroupDepth. x and y end up in one run because the flattened
    // groups set no formatting.
    const std::size_t depth = 1'000'000;
    const std::string rtf =
        "{\\rtf1 " + std::string(depth, '{') + "x" + std::string(depth, '}') + "y}";
    const Result<CommentDocument> parsed = parseRtf(rtf);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(*parsed, document({paragraph({run("xy")})}));
}

TEST(RtfParseNesting, GroupsWithinTheLimitRestoreTheirState) {
    const int depth = kMaxRtfGroupDepth - 1; // the document's own group is the first level
    // The document's group, the depth − 1 \b0 groups and the bold group make exactly
    // kMaxRtfGroupDepth levels. Each group therefore still restores on close, and c is plain
    // again.
    std::string rtf = "{\\rtf1 a";
    for (int level = 0; level < depth - 1; ++level)
        rtf += "{\\b0 ";
    rtf += "{\\b b}";
    for (int level = 0; level < depth - 1; ++level)
        rtf += "}";
    rtf += "c}";
    const Result<CommentDocument> parsed = parseRtf(rtf);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(*parsed, document({paragraph({run("a"), run("b", bold(kPlain)), run("c")})}));
}

TEST(RtfParseNesting, StateSetBeyondTheLimitStaysInTheDeepestGroup) {
    // The \b set past the limit lands in the deepest group still tracked, which closes before c.
    // So b stays bold and c is plain.
    const int depth = kMaxRtfGroupDepth + 5;
    const std::string rtf =
        "{\\rtf1 a" + std::string(depth, '{') + "\\b b" + std::string(depth, '}') + "c}";
    const Result<CommentDocument> parsed = parseRtf(rtf);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(*parsed, document({paragraph({run("a"), run("b", bold(kPlain)), run("c")})}));
}

} // namespace
} // namespace harvik
