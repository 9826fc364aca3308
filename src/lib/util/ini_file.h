#pragma once
// The in-memory INI engine for Harvik.ini, settings files and car tables.
//
// Reading: UTF-8 (with or without a byte order mark) when the bytes are valid UTF-8, otherwise
// code page 1251; CRLF or LF line ends. Text is UTF-8 in memory.
//
// Lines:
// - "[name]" (spaces around the line and inside the brackets ignored) starts a section. A
//   section that appears again under the same name continues the first one: its lines join it.
// - "key=value" inside a section is a key; spaces around the key and the value are dropped.
// - Blank lines, comment lines (first non-space character ';') and other lines without '=' or
//   with an empty key are kept as they are and written back in place, but are not keys. So are
//   all lines before the first section header.
// - Section and key names compare without regard to letter case (ASCII and Cyrillic).
// - Of two keys with the same name in a section the first is read and written; removing a key
//   removes both.
// Writing keeps the order of sections and keys as read; a new key goes after the last key of
// its section, a new section at the end of the file, and writing an existing key keeps its
// place and spelling.

#include "util/ini_numbers.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harvik {

class IniFile {
public:
    enum class Encoding { Utf8, Cp1251 };

    // Settings files are small; anything above this is not one.
    static constexpr std::uint64_t kMaxFileBytes = 16 * 1024 * 1024;

    // A missing file gives an empty IniFile; an unreadable or oversized one an Error.
    static Result<IniFile> load(const std::filesystem::path& path);
    static IniFile parse(std::string_view bytes);

    // The whole file in the encoding it was read in (a new file: UTF-8 without a byte order mark,
    // which is kept when the file had one) with the line ends it was read with (a new file: LF).
    // Code page 1251 is written only when it reads back as the same text; text with characters
    // the code page lacks, or whose code page bytes would pass for UTF-8, is written as UTF-8.
    std::string serialize() const;
    // Atomic replacement: on failure the old file stays.
    [[nodiscard]] Status save(const std::filesystem::path& path) const;

    Encoding encoding() const { return encoding_; }
    void setEncoding(Encoding encoding) { encoding_ = encoding; }

    // Names the writers accept: a key is not empty, holds no '=' or line break and does not
    // begin with ';' or '['; a section name holds no line break. Spaces around a name are
    // ignored everywhere.
    static bool isValidKeyName(std::string_view key);
    static bool isValidSectionName(std::string_view section);

    bool hasSection(std::string_view section) const;
    bool hasKey(std::string_view section, std::string_view key) const;
    // In file order, spelled as in the file.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // An integer: 0 is false, any other true; anything else or a missing key gives def.
    bool readBool(std::string_view section, std::string_view key, bool def) const;
    // A decimal integer; missing or unparsable gives def.
    std::int64_t readInt(std::string_view section, std::string_view key, std::int64_t def) const;
    // parseIniDouble; missing or unparsable gives def.
    double readDouble(std::string_view section, std::string_view key, double def) const;

    // Writers ignore names that isValidKeyName / isValidSectionName refuse. Values are stored
    // the way they will read back from the file: line breaks become spaces, surrounding spaces
    // are dropped, and text that is not valid UTF-8 is taken as code page 1251.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeBool(std::string_view section, std::string_view key, bool value); // "1" / "0"
    void writeInt(std::string_view section, std::string_view key, std::int64_t value);
    void writeDouble(std::string_view section, std::string_view key, double value);

    void removeKey(std::string_view section, std::string_view key);
    void removeSection(std::string_view section);

    // The same sections, keys and values in the same order (names compared as spelled);
    // comments, blank lines and the encoding do not count.
    bool hasSameEntries(const IniFile& other) const;

private:
    // A key line, or any other line kept verbatim (foldedKey empty).
    struct Line {
        std::string key;
        std::string foldedKey;
        std::string text; // the value of a key, else the whole line
        bool isKey() const { return !foldedKey.empty(); }
    };
    struct Section {
        std::string name;
        std::string foldedName;
        std::vector<Line> lines;
    };

    const Section* findSection(std::string_view section) const;
    Section* findSection(std::string_view section);
    template <class Sections>
    static auto* findSectionIn(Sections& sections, std::string_view foldedName);
    template <class Lines> static auto* findKeyIn(Lines& lines, std::string_view foldedKey);
    void addLine(std::string_view rawLine, std::size_t& currentSection);
    std::string encodeText(std::string_view text) const;

    std::vector<Line> preamble_; // lines before the first section header
    std::vector<Section> sections_;
    Encoding encoding_ = Encoding::Utf8;
    bool byteOrderMark_ = false;
    bool crlf_ = false;
};

} // namespace harvik
