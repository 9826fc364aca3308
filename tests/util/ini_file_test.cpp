/*
 * Tests IniFile from end to end. Parsing and serializing an unchanged file returns the same bytes.
 * Input is taken as UTF-8 or code page 1251 and written back the same way unless a value would not
 * read back. Section and key lookups ignore Latin and Cyrillic letter case. Edits keep the order
 * and spelling of existing lines. The typed readers fall back to their defaults, and load and save
 * work through a temporary file beside the target.
 */
#include "util/ini_file.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace harvik {
namespace {

using test::TempDir;

// One file that must survive parse then serialize unchanged; name becomes the test name suffix.
struct RoundTripCase {
    const char* name;
    std::string_view bytes;
};

// Files that must come back byte for byte.
const RoundTripCase kUnchanged[] = {
    {"plain", "[Main]\nShowHint=1\nDockStyle=65536\n\n[Osc]\ntbCh=0\n"},
    {"comments and odd lines",
     "; written by hand\n\n[A]\n; about x\nx=1\nnot a key\n=no key\n  ; indented comment\n"},
    {"lines before the first section", "orphan=1\nloose text\n[A]\nx=1\n"},
    {"crlf", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
    {"utf8 with byte order mark", "\xEF\xBB\xBF[Машина]\nМодель=ВАЗ 2106\n"},
    {"utf8 without byte order mark", "[Машина]\nМодель=ВАЗ 2106\n"},
    // [Машина] Модель=ВАЗ 2106 in code page 1251.
    {"code page 1251", "[\xCC\xE0\xF8\xE8\xED\xE0]\n\xCC\xEE\xE4\xE5\xEB\xFC=\xC2\xC0\xC7 2106\n"},
    {"empty values and equals in values", "[A]\nx=\ny==a=b\n"},
    {"empty section name", "[]\nx=1\n"},
};

class IniUnchanged : public ::testing::TestWithParam<RoundTripCase> {};

// Comments, stray lines, line ends, the byte order mark and the encoding must all come out byte
// for byte.
TEST_P(IniUnchanged, SerializesToTheSameBytes) {
    const IniFile ini = IniFile::parse(GetParam().bytes);
    EXPECT_EQ(ini.serialize(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, IniUnchanged, ::testing::ValuesIn(kUnchanged),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // GoogleTest parameter names may hold only letters, digits and
                             // underscores, so spaces are replaced.
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST(IniFile, ReadsCodePage1251AsUtf8) {
    // Entries 6 and 5 of kUnchanged are the code page 1251 and the plain UTF-8 files, so
    // reordering that array breaks this test.
    const IniFile ini = IniFile::parse(kUnchanged[6].bytes);
    EXPECT_EQ(ini.encoding(), IniFile::Encoding::Cp1251);
    EXPECT_EQ(ini.sections(), std::vector<std::string>{"Машина"});
    EXPECT_EQ(ini.value("Машина", "Модель"), "ВАЗ 2106");
    EXPECT_EQ(IniFile::parse(kUnchanged[5].bytes).encoding(), IniFile::Encoding::Utf8);
}

TEST(IniFile, SpacesAroundNamesAndValuesAreDropped) {
    // Spaces and tabs around the section name, key and value are trimmed while the inner space of
    // "1 2" stays, and the line is written back in trimmed form.
    const IniFile ini = IniFile::parse("  [ A ]  \n  x  =  1 2  \t\n");
    EXPECT_EQ(ini.value("A", "x"), "1 2");
    EXPECT_EQ(ini.serialize(), "[A]\nx=1 2\n");
}

TEST(IniFile, LineEndsFollowTheFirstLine) {
    // A CRLF first line makes every line CRLF, so the unterminated last line gains one; an LF
    // first line turns a later CRLF into LF, and an empty file starts with LF.
    EXPECT_EQ(IniFile::parse("[A]\r\nx=1\ny=2").serialize(), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_EQ(IniFile::parse("[A]\nx=1\r\n").serialize(), "[A]\nx=1\n");
    IniFile fresh;
    fresh.writeInt("A", "x", 1);
    EXPECT_EQ(fresh.serialize(), "[A]\nx=1\n");
}

struct LookupCase {
    const char* section;
    const char* key;
    // nullopt means the key must not be found.
    std::optional<std::string> expected;
};

class IniLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, IgnoresLetterCase) {
    const IniFile ini =
        IniFile::parse("[Main]\nShowHint=1\n[Машины]\nМодель=ВАЗ\nЁлка=2\nЭЮЯ=3\nЀЏ=4\n");
    const LookupCase& c = GetParam();
    EXPECT_EQ(ini.value(c.section, c.key), c.expected);
    // value and hasKey must agree for every name.
    EXPECT_EQ(ini.hasKey(c.section, c.key), c.expected.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Names, IniLookup,
    ::testing::Values(LookupCase{"main", "SHOWHINT", "1"}, LookupCase{" Main ", " showhint ", "1"},
                      LookupCase{"МАШИНЫ", "модель", "ВАЗ"}, LookupCase{"машины", "ёЛКА", "2"},
                      LookupCase{"машины", "эюя", "3"}, LookupCase{"машины", "ѐџ", "4"},
                      // Cyrillic "а" in place of Latin "a".
                      LookupCase{"Mаin", "ShowHint", std::nullopt},
                      LookupCase{"Main", "Модель", std::nullopt},
                      LookupCase{"Osc", "ShowHint", std::nullopt}));

TEST(IniFile, RepeatedKeysAndSections) {
    IniFile ini = IniFile::parse("[A]\nx=1\nX=2\n[B]\nz=0\n[a]\nx=3\ny=4\n");
    // A key or section repeated in another letter case counts once: "[a]" joins "A", and keys("a")
    // lists x and y once each.
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ini.keys("a"), (std::vector<std::string>{"x", "y"}));
    // value returns the first matching line, so x gives 1; y is still found in the later "[a]"
    // block.
    EXPECT_EQ(ini.value("A", "x"), "1");
    EXPECT_EQ(ini.value("A", "y"), "4");

    ini.writeInt("A", "X", 5);
    // The write changes only the first matching line and keeps its spelling "x". After the edit,
    // the lines of the repeated "[a]" block are written under the first "[A]" header.
    EXPECT_EQ(ini.serialize(), "[A]\nx=5\nX=2\nx=3\ny=4\n[B]\nz=0\n");
    // Every line that matches x in any letter case is removed, so x, X and the later x=3 all go.
    ini.removeKey("A", "x");
    EXPECT_FALSE(ini.hasKey("A", "x"));
    EXPECT_EQ(ini.serialize(), "[A]\ny=4\n[B]\nz=0\n");
}

TEST(IniFile, WritingKeepsOrderAndSpelling) {
    IniFile ini = IniFile::parse("; head\n[A]\nLongName=1\n\n[B]\ny=2\n[C]\n; about C\n\n");
    ini.writeString("a", "longname", "changed");
    ini.writeString("A", "New", "n");
    ini.writeString("C", "c", "3");
    ini.writeString("D", "d", "4");
    // An existing key keeps its original spelling. A new key goes after the last non-blank line of
    // its section, so the blank line that separates sections stays below it. A new section is
    // added at the end.
    EXPECT_EQ(ini.serialize(), "; head\n[A]\nLongName=changed\nNew=n\n\n[B]\ny=2\n"
                               "[C]\n; about C\nc=3\n\n[D]\nd=4\n");
    EXPECT_EQ(ini.keys("A"), (std::vector<std::string>{"LongName", "New"}));
}

TEST(IniFile, RemovingASection) {
    IniFile ini = IniFile::parse("[A]\nx=1\n[B]\ny=2\n[C]\n");
    // Section names ignore letter case, and removing a missing section does nothing.
    ini.removeSection("b");
    ini.removeSection("missing");
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"A", "C"}));
    EXPECT_FALSE(ini.hasSection("B"));
    EXPECT_TRUE(ini.hasSection("c"));
    EXPECT_EQ(ini.serialize(), "[A]\nx=1\n[C]\n");
}

TEST(IniFile, LinesBeforeTheFirstSectionAreNoKeys) {
    const IniFile ini = IniFile::parse("x=1\n[A]\n");
    EXPECT_FALSE(ini.hasSection(""));
    // A key=value line above the first header belongs to no section, not even one named "".
    EXPECT_FALSE(ini.value("", "x"));
    EXPECT_EQ(ini.keys("A"), std::vector<std::string>{});
}

TEST(IniFile, CodePage1251FileIsWrittenBackInCodePage1251) {
    IniFile ini = IniFile::parse("[\xCC\xE0\xF8\xE8\xED\xE0]\r\nx=1\r\n"); // [Машина]
    ini.writeString("Машина", "Зажигание", "Контактное");
    // The new key and value are converted to the file's code page, and the file's CRLF line ends
    // are kept.
    EXPECT_EQ(ini.serialize(), "[\xCC\xE0\xF8\xE8\xED\xE0]\r\nx=1\r\n"
                               "\xC7\xE0\xE6\xE8\xE3\xE0\xED\xE8\xE5=" // Зажигание
                               "\xCA\xEE\xED\xF2\xE0\xEA\xF2\xED\xEE\xE5\r\n"); // Контактное
}

TEST(IniFile, CodePage1251GivesWayToUtf8WhenItWouldNotReadBack) {
    // "中" has no code page 1251 form; "РЁ" in the code page is D0 A8, which reads as UTF-8 "Ш".
    for (const std::string_view value : {"中", "РЁ"}) {
        IniFile ini = IniFile::parse("[A]\nx=\xFF\n"); // я
        ASSERT_EQ(ini.encoding(), IniFile::Encoding::Cp1251);
        ini.writeString("A", "x", value);
        // serialize switches the whole file to UTF-8 when the code page cannot hold the value or
        // its bytes would be taken as different UTF-8 text on the next read.
        const IniFile reread = IniFile::parse(ini.serialize());
        EXPECT_EQ(reread.value("A", "x"), value);
        EXPECT_EQ(reread.encoding(), IniFile::Encoding::Utf8);
    }
}

TEST(IniFile, SetEncodingChoosesTheOutput) {
    IniFile ini;
    ini.writeString("A", "x", "я");
    // A new file writes UTF-8; after setEncoding, the same "я" comes out as the single byte FF.
    EXPECT_EQ(ini.serialize(), "[A]\nx=я\n");
    ini.setEncoding(IniFile::Encoding::Cp1251);
    EXPECT_EQ(ini.serialize(), "[A]\nx=\xFF\n");
}

TEST(IniFile, WrittenValuesAreWhatAFileReadsBack) {
    IniFile ini;
    ini.writeString("A", "inject", "1\n[B]\ny=2");
    ini.writeString("A", "spaces", "  padded  ");
    ini.writeString("A", "cp1251", "\xCF\xF0\xE8"); // При, not UTF-8
    // A newline in a value becomes a space, so the value cannot start a new section; surrounding
    // spaces are trimmed.
    EXPECT_EQ(ini.value("A", "inject"), "1 [B] y=2");
    EXPECT_EQ(ini.value("A", "spaces"), "padded");
    // Bytes that are not valid UTF-8 are taken as code page 1251 and stored as UTF-8.
    EXPECT_EQ(ini.value("A", "cp1251"), "При");
    const IniFile reread = IniFile::parse(ini.serialize());
    EXPECT_FALSE(reread.hasSection("B"));
    // What a writer stores must equal what a parse of the saved text gives.
    EXPECT_TRUE(reread.hasSameEntries(ini));
}

TEST(IniFile, WritersIgnoreNamesThatCannotBeStored) {
    IniFile ini;
    for (const std::string_view key : {"", "  ", "a=b", "a\nb", ";comment", "[x"})
        ini.writeString("A", key, "1");
    ini.writeString("A\nB", "x", "1");
    // Empty or blank names and names with '=', a line break, or a leading ';' or '[' are skipped
    // without error, so nothing is written.
    EXPECT_EQ(ini.serialize(), "");
    EXPECT_TRUE(IniFile::isValidKeyName(" Ruler.StartPosition "));
    EXPECT_TRUE(IniFile::isValidKeyName("x[1]"));
    EXPECT_TRUE(IniFile::isValidSectionName("Osc.Ch0"));
}

struct BoolCase {
    const char* stored;
    bool def;
    bool expected;
};

class IniBool : public ::testing::TestWithParam<BoolCase> {};

TEST_P(IniBool, IsAnIntegerOtherThanZero) {
    // readBool parses the trimmed value as a decimal integer, and any nonzero value is true. Text
    // that is not an integer, including "", "1.0" and "true", gives the default.
    const BoolCase& c = GetParam();
    IniFile ini;
    ini.writeString("A", "b", c.stored);
    EXPECT_EQ(ini.readBool("A", "b", c.def), c.expected) << '"' << c.stored << '"';
}

INSTANTIATE_TEST_SUITE_P(Values, IniBool,
                         ::testing::Values(BoolCase{"1", false, true}, BoolCase{"0", true, false},
                                           BoolCase{"5", false, true}, BoolCase{"-1", false, true},
                                           BoolCase{" 0 ", true, false},
                                           BoolCase{"yes", false, false},
                                           BoolCase{"yes", true, true}, BoolCase{"", true, true},
                                           BoolCase{"", false, false},
                                           BoolCase{"1.0", false, false},
                                           BoolCase{"true", false, false}));

TEST(IniFile, MissingKeysGiveTheDefault) {
    const IniFile ini = IniFile::parse("[A]\nx=1\n");
    EXPECT_TRUE(ini.readBool("A", "missing", true));
    // A missing key or a missing section gives the default; a present key gives its stored text
    // even when a default is passed.
    EXPECT_TRUE(ini.readBool("Missing", "x", true));
    EXPECT_EQ(ini.readInt("A", "missing", 65536), 65536);
    EXPECT_EQ(ini.readDouble("A", "missing", 2.5), 2.5);
    EXPECT_EQ(ini.readString("A", "missing", "def"), "def");
    EXPECT_EQ(ini.readString("A", "x", "def"), "1");
}

TEST(IniFile, IntegersAndNumbers) {
    const IniFile ini = IniFile::parse("[A]\ni=-42\nbig=99999999999999999999\nhex=0x10\n"
                                       "comma=3,25\npoint=3.25\nexp=1e-07\njunk=3.25V\n");
    EXPECT_EQ(ini.readInt("A", "i", 0), -42);
    // readInt takes only decimal integers that fit in 64 bits, so overflow, hex and a decimal
    // point all give the default.
    EXPECT_EQ(ini.readInt("A", "big", 7), 7);
    EXPECT_EQ(ini.readInt("A", "hex", 7), 7);
    EXPECT_EQ(ini.readInt("A", "point", 7), 7);
    // readDouble takes a comma or a point as the decimal separator and takes exponents, but
    // rejects a trailing unit such as "V".
    EXPECT_EQ(ini.readDouble("A", "comma", 0), 3.25);
    EXPECT_EQ(ini.readDouble("A", "point", 0), 3.25);
    EXPECT_EQ(ini.readDouble("A", "exp", 0), 1e-07);
    EXPECT_EQ(ini.readDouble("A", "junk", -1), -1);
}

TEST(IniFile, WrittenNumbers) {
    IniFile ini;
    ini.writeBool("A", "t", true);
    ini.writeBool("A", "f", false);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so this checks that integers are
    // not passed through double.
    ini.writeInt("A", "i", -9007199254740993);
    ini.writeDouble("A", "d", 0.1);
    EXPECT_EQ(ini.serialize(), "[A]\nt=1\nf=0\ni=-9007199254740993\nd=0.1\n");
    EXPECT_EQ(ini.readInt("A", "i", 0), -9007199254740993);
}

TEST(IniFile, SameEntriesComparesNamesValuesAndOrder) {
    const IniFile a = IniFile::parse("[A]\nx=1\ny=2\n");
    // Comments, blank lines, spacing and line ends do not count.
    EXPECT_TRUE(a.hasSameEntries(IniFile::parse("; c\r\n[A]\r\nx = 1\r\n\r\ny=2\r\n")));
    EXPECT_FALSE(a.hasSameEntries(IniFile::parse("[A]\ny=2\nx=1\n")));
    EXPECT_FALSE(a.hasSameEntries(IniFile::parse("[A]\nx=1\ny=3\n")));
    // Key order, values and even an empty extra section make the files differ.
    EXPECT_FALSE(a.hasSameEntries(IniFile::parse("[A]\nx=1\ny=2\n[B]\n")));
}

// Inputs where the second read could differ from the first: every one must read back the same.
TEST(IniFile, TrickyInputsReadBackTheSame) {
    // Each input must be stable: a second parse gives the same entries, and serializing again
    // gives the same bytes.
    const std::string_view inputs[] = {
        // Code page 1251 "[РЁ]" and "[рё]" are one section; the kept header D0 A8 alone is
        // valid UTF-8.
        "[\xD0\xA8]\n[\xF0\xB8]\nx=1\n",
        "\xEF\xBB\xBF\xFF[A]\nx=1\n", // byte order mark followed by invalid UTF-8
        "[A]\nx=a\r\r\ny=\r\n",
        "[A]\n; comment\r\r\n", // LF file with CRs left on a kept line
        "[A]\n[B\n[a=b]\n[=c\nk]=v]\n",  std::string_view("[A]\nx=a\0b\n", 11),
    };
    for (const std::string_view input : inputs) {
        const IniFile first = IniFile::parse(input);
        const IniFile second = IniFile::parse(first.serialize());
        EXPECT_TRUE(first.hasSameEntries(second)) << input;
        EXPECT_EQ(first.serialize(), second.serialize());
    }
}

TEST(IniFile, MissingFileLoadsEmpty) {
    TempDir dir;
    // A missing file is not an error: it loads as an empty UTF-8 file.
    const auto ini = IniFile::load(dir / "Harvik.ini");
    ASSERT_TRUE(ini) << ini.error();
    EXPECT_TRUE(ini->sections().empty());
    EXPECT_EQ(ini->encoding(), IniFile::Encoding::Utf8);
}

TEST(IniFile, UnreadableFileIsAnError) {
    TempDir dir;
    const auto asDirectory = IniFile::load(dir.path());
    ASSERT_FALSE(asDirectory);
    // The error text names the path that failed.
    EXPECT_NE(asDirectory.error().find(dir.path().string()), std::string::npos);

    const auto big = dir / "big.ini";
    // The comma expression creates the empty file and then yields its path; resize_file grows it
    // to one byte over kMaxFileBytes, which load must refuse.
    std::filesystem::resize_file((test::writeFile(big, ""), big), IniFile::kMaxFileBytes + 1);
    EXPECT_FALSE(IniFile::load(big));
}

TEST(IniFile, SaveAndLoad) {
    TempDir dir;
    const auto path = dir / "Harvik.ini";
    test::writeFile(path, "[Main]\r\nShowHint=0\r\n");
    auto ini = IniFile::load(path);
    ASSERT_TRUE(ini) << ini.error();
    ini->writeBool("Main", "ShowHint", true);
    ini->writeString("Misc", "Папка", "/home/пользователь");
    ASSERT_TRUE(ini->save(path));
    // The loaded CRLF line ends are kept, and the Cyrillic text is written as UTF-8.
    EXPECT_EQ(test::readFile(path),
              "[Main]\r\nShowHint=1\r\n[Misc]\r\nПапка=/home/пользователь\r\n");
    // save writes a sibling file with ".tmp" appended, which must not remain after a successful
    // save.
    EXPECT_FALSE(std::filesystem::exists(dir / "Harvik.ini.tmp"));
    const auto reread = IniFile::load(path);
    ASSERT_TRUE(reread);
    EXPECT_TRUE(reread->hasSameEntries(*ini));
}

TEST(IniFile, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    const auto path = dir / "Harvik.ini";
    test::writeFile(path, "[Main]\nShowHint=0\n");
    // A folder in the place of the temporary file stops the save, for root too.
    std::filesystem::create_directory(dir / "Harvik.ini.tmp");
    IniFile ini;
    ini.writeBool("Main", "ShowHint", true);
    const Status s = ini.save(path);
    ASSERT_FALSE(s);
    // The failed save reports the temporary path, leaves the old file as it was and leaves the
    // folder in its place.
    EXPECT_NE(s.error().find("Harvik.ini.tmp"), std::string::npos) << s.error();
    EXPECT_EQ(test::readFile(path), "[Main]\nShowHint=0\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Harvik.ini.tmp"));
}

} // namespace
} // namespace harvik
