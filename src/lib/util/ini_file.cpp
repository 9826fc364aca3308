/*
 * Parses INI text into a preamble of verbatim lines and an ordered list of sections, each holding
 * key lines and verbatim lines. It writes the same lines back in order, with the same line ends
 * and byte order mark, and in code page 1251 when that reads back as the same text. parse decodes
 * the bytes to UTF-8, takes the line-end style from the first line and passes each line to
 * addLine, which tracks the current section by index. Lookups fold names with foldCase and search
 * in order, so the first of two duplicate keys wins. Writers pass names and values through
 * storableName and storableValue, so memory holds what a reload of the saved file would give.
 */
#include "util/ini_file.h"

#include "util/atomic_file.h"
#include "util/case_fold.h"
#include "util/cp1251.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

namespace harvik {
namespace {

// The UTF-8 byte order mark: parse strips it, and encodeText writes it back when byteOrderMark_ is
// set.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The section index of lines before the first section header.
constexpr std::size_t kPreamble = static_cast<std::size_t>(-1);

// A name as it is stored: without surrounding spaces, and UTF-8 (text that is not valid UTF-8
// is taken as code page 1251, as a file would be).
std::string storableName(std::string_view name) {
    const std::string_view trimmed = trimIniSpace(name);
    return isValidUtf8(trimmed) ? std::string(trimmed) : cp1251ToUtf8(trimmed);
}

// Lookups fold the caller's name through storableName, so "  Key " and a code page 1251 spelling
// both match the stored UTF-8 name.
std::string foldName(std::string_view name) {
    return foldCase(storableName(name));
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

// Only the outer brackets count: "[a]b]" is a header named "a]b", while "[a] ; x" is not a header
// because it does not end with ']'.
bool isSectionHeader(std::string_view trimmedLine) {
    return trimmedLine.size() >= 2 && trimmedLine.front() == '[' && trimmedLine.back() == ']';
}

// ASCII bytes read the same in both encodings and are always valid UTF-8, so only bytes of 0x80
// and up can make code page text pass for UTF-8.
bool hasHighBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// What a value reads back as after a save.
std::string storableValue(std::string_view value) {
    // Mirrors what parse does on reload: a line break would split the value into a new line, and
    // the trim matches the value trim in addLine. For example, "a\r\nb " becomes "a  b".
    std::string text = isValidUtf8(value) ? std::string(value) : cp1251ToUtf8(value);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return std::string(trimIniSpace(text));
}

} // namespace

// The template serves both const and non-const callers and returns const Section* or Section* to
// match. It compares against a name that is already folded, and the first match wins.
template <class Sections>
auto* IniFile::findSectionIn(Sections& sections, std::string_view foldedName) {
    const auto found = std::find_if(sections.begin(), sections.end(),
                                    [&](const Section& s) { return s.foldedName == foldedName; });
    return found == sections.end() ? nullptr : &*found;
}

// isKey skips verbatim lines, so their empty foldedKey never matches; of duplicate keys the first
// is returned.
template <class Lines> auto* IniFile::findKeyIn(Lines& lines, std::string_view foldedKey) {
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const Line& line) {
        return line.isKey() && line.foldedKey == foldedKey;
    });
    return found == lines.end() ? nullptr : &*found;
}

Result<IniFile> IniFile::load(const std::filesystem::path& path) {
    std::error_code ec;
    // Only a path that does not exist gives an empty file. symlink_status looks at a link itself,
    // so a dangling link counts as present and goes on to readWholeFile rather than reading as
    // empty.
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found)
        return IniFile{};
    auto bytes = readWholeFile(path, kMaxFileBytes);
    if (!bytes)
        return bytes.failure();
    const std::vector<std::uint8_t>& b = bytes.value();
    return parse(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

IniFile IniFile::parse(std::string_view bytes) {
    IniFile ini;
    std::string text;
    // A byte order mark counts only when the rest of the input is valid UTF-8; otherwise the whole
    // input, mark bytes included, is decoded as code page 1251.
    if (bytes.starts_with(kByteOrderMark) && isValidUtf8(bytes.substr(kByteOrderMark.size()))) {
        ini.byteOrderMark_ = true;
        text = bytes.substr(kByteOrderMark.size());
    } else if (isValidUtf8(bytes)) {
        text = bytes;
    } else {
        ini.encoding_ = Encoding::Cp1251;
        text = cp1251ToUtf8(bytes);
    }
    const auto firstBreak = text.find('\n');
    // The first line alone decides the line-end style: for "a\r\nb\n", crlf_ is set and every line
    // is written back with CRLF. Text with no '\n' keeps LF.
    ini.crlf_ = firstBreak != text.npos && firstBreak > 0 && text[firstBreak - 1] == '\r';

    std::size_t currentSection = kPreamble;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // end + 1 skips the '\n'. A final newline leaves rest empty, so it adds no blank line;
        // serialize ends every line with eol, so "a\n" round-trips and "a" comes back as "a\n".
        rest = end == rest.npos ? std::string_view{} : rest.substr(end + 1);
        // Every trailing CR goes, so that a line reads the same after it is written back with
        // either line end.
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        ini.addLine(line, currentSection);
    }
    return ini;
}

// parse keeps currentSection across calls, so each line lands in the section of the last header
// seen, or in the preamble before any header.
void IniFile::addLine(std::string_view rawLine, std::size_t& currentSection) {
    const std::string_view line = trimIniSpace(rawLine);
    if (isSectionHeader(line)) {
        const std::string_view name = trimIniSpace(line.substr(1, line.size() - 2));
        std::string folded = foldCase(name);
        const Section* found = findSectionIn(sections_, folded);
        // A repeated header, in any letter case, switches back to the earlier section of that
        // name; its lines join that section and only the first spelling is kept. For a new section
        // the index is the current size, taken before push_back.
        currentSection = found != nullptr ? static_cast<std::size_t>(found - sections_.data())
                                          : sections_.size();
        if (found == nullptr)
            sections_.push_back(Section{std::string(name), std::move(folded), {}});
        return;
    }
    std::vector<Line>& lines =
        currentSection == kPreamble ? preamble_ : sections_[currentSection].lines;
    const auto eq = line.find('=');
    // A line that starts with ';' or has no '=' gets an empty key. So does "=x" or " = x" after
    // trimming, and all of these are kept as verbatim lines.
    const std::string_view key = eq == line.npos || line.starts_with(';')
                                     ? std::string_view{}
                                     : trimIniSpace(line.substr(0, eq));
    // Lines before any header are never keys, not even "a=b". The raw line, not the trimmed one,
    // is stored, so its own spaces are written back unchanged.
    if (key.empty() || currentSection == kPreamble) {
        lines.push_back(Line{{}, {}, std::string(rawLine)});
        return;
    }
    lines.push_back(
        Line{std::string(key), foldCase(key), std::string(trimIniSpace(line.substr(eq + 1)))});
}

std::string IniFile::serialize() const {
    const std::string_view eol = crlf_ ? "\r\n" : "\n";
    std::string text;
    // Key lines are rebuilt as key=value without the spaces they had around '='; other lines go
    // out as their stored text, and every line, the last included, ends with eol.
    const auto appendLines = [&](const std::vector<Line>& lines) {
        for (const Line& line : lines) {
            if (line.isKey()) {
                text += line.key;
                text += '=';
            }
            text += line.text;
            text += eol;
        }
    };
    appendLines(preamble_);
    for (const Section& s : sections_) {
        text += '[';
        text += s.name;
        text += ']';
        text += eol;
        appendLines(s.lines);
    }
    return encodeText(text);
}

std::string IniFile::encodeText(std::string_view text) const {
    if (encoding_ == Encoding::Cp1251) {
        std::string bytes = utf8ToCp1251(text);
        // Reading decides by UTF-8 validity, so code page bytes that are valid UTF-8 would
        // come back as different text.
        const bool readsBack =
            !(hasHighBytes(bytes) && isValidUtf8(bytes)) && cp1251ToUtf8(bytes) == text;
        // When the check fails, the text goes out as UTF-8, with a byte order mark only if one was
        // read; encoding_ stays Cp1251.
        if (readsBack)
            return bytes;
    }
    std::string bytes = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
    bytes += text;
    return bytes;
}

Status IniFile::save(const std::filesystem::path& path) const {
    const std::string text = serialize();
    return writeFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool IniFile::isValidKeyName(std::string_view key) {
    const std::string_view k = trimIniSpace(key);
    return !k.empty() && k.find('=') == k.npos && !hasLineBreak(k) && !k.starts_with(';') &&
           !k.starts_with('[');
}

bool IniFile::isValidSectionName(std::string_view section) {
    return !hasLineBreak(section);
}

const IniFile::Section* IniFile::findSection(std::string_view section) const {
    return findSectionIn(sections_, foldName(section));
}

IniFile::Section* IniFile::findSection(std::string_view section) {
    return findSectionIn(sections_, foldName(section));
}

bool IniFile::hasSection(std::string_view section) const {
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
    return value(section, key).has_value();
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& s : sections_)
        names.push_back(s.name);
    return names;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> names;
    const Section* s = findSection(section);
    if (s == nullptr)
        return names;
    // seen holds views into the section's own foldedKey strings, which live as long as s, and
    // keeps only the first spelling of a key that appears twice.
    std::unordered_set<std::string_view> seen;
    for (const Line& line : s->lines)
        if (line.isKey() && seen.insert(line.foldedKey).second)
            names.push_back(line.key);
    return names;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    // Both names go through foldName, so a lookup ignores letter case, surrounding spaces and the
    // encoding of the name passed in.
    const Line* line = s == nullptr ? nullptr : findKeyIn(s->lines, foldName(key));
    if (line == nullptr)
        return std::nullopt;
    return line->text;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    return value(section, key).value_or(std::string(def));
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const {
    const auto v = value(section, key);
    // Only integers count: "1", "-3" and " 2 " are true and "0" is false, while "true" or "1.0" do
    // not parse and give def.
    const auto n = v ? parseIniInt(*v) : std::nullopt;
    return n ? *n != 0 : def;
}

std::int64_t IniFile::readInt(std::string_view section, std::string_view key,
                              std::int64_t def) const {
    const auto v = value(section, key);
    return v ? parseIniInt(*v).value_or(def) : def;
}

double IniFile::readDouble(std::string_view section, std::string_view key, double def) const {
    const auto v = value(section, key);
    return v ? parseIniDouble(*v).value_or(def) : def;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    // A refused name leaves the file unchanged, and the caller is not told.
    if (!isValidSectionName(section) || !isValidKeyName(key))
        return;
    // A new section is stored under its trimmed UTF-8 spelling and goes after every existing
    // section.
    Section* s = findSection(section);
    if (s == nullptr) {
        std::string name = storableName(section);
        std::string folded = foldCase(name);
        s = &sections_.emplace_back(Section{std::move(name), std::move(folded), {}});
    }
    const std::string folded = foldName(key);
    if (Line* existing = findKeyIn(s->lines, folded)) {
        existing->text = storableValue(value);
        return;
    }
    // After the last key, or when there is none, after the last non-blank line (a comment
    // that describes the section).
    auto& lines = s->lines;
    // The search runs from the back, and after.base() points just past the line found, so insert
    // places the new key after it. If no line is found, base() is begin(). For example, with lines
    // [a=1, ;c, blank] the key goes between a=1 and ;c.
    auto after =
        std::find_if(lines.rbegin(), lines.rend(), [](const Line& l) { return l.isKey(); });
    if (after == lines.rend())
        after = std::find_if(lines.rbegin(), lines.rend(),
                             [](const Line& l) { return !trimIniSpace(l.text).empty(); });
    lines.insert(after.base(), Line{storableName(key), folded, storableValue(value)});
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::writeInt(std::string_view section, std::string_view key, std::int64_t value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeDouble(std::string_view section, std::string_view key, double value) {
    writeString(section, key, formatIniDouble(value));
}

void IniFile::removeKey(std::string_view section, std::string_view key) {
    Section* s = findSection(section);
    if (s == nullptr)
        return;
    const std::string folded = foldName(key);
    // Every line with this folded key goes, so duplicates are removed together, while the comments
    // and blank lines around them stay.
    std::erase_if(s->lines, [&](const Line& l) { return l.isKey() && l.foldedKey == folded; });
}

void IniFile::removeSection(std::string_view section) {
    const std::string folded = foldName(section);
    // parse and writeString never add a second section with the same folded name, so at most one
    // section, with all its lines, is erased.
    std::erase_if(sections_, [&](const Section& s) { return s.foldedName == folded; });
}

bool IniFile::hasSameEntries(const IniFile& other) const {
    // Section names are compared in order first, so the lookups by s.name below find the matching
    // section in both files. Values are compared only for the names keys returns, which means only
    // the first of any duplicate key.
    if (sections() != other.sections())
        return false;
    for (const Section& s : sections_) {
        const std::vector<std::string> names = keys(s.name);
        if (names != other.keys(s.name))
            return false;
        for (const std::string& key : names)
            if (value(s.name, key) != other.value(s.name, key))
                return false;
    }
    return true;
}

} // namespace harvik
