/*
 * Maps CommentSettings to the keys of section Remark and back, and works out where the window
 * goes. Folder paths and font flags are handled through tables of member pointers, so load and
 * save visit the same keys in the same way. load starts from defaults and replaces only the values
 * that parse; save writes every key except a position that is not set. placeCommentWindow turns
 * the loaded size and position into a rectangle on a given screen.
 */
#include "gui/recordings/comment_settings.h"

#include "util/app_paths.h"

#include <algorithm>
#include <cstdint>

namespace harvik::gui {
namespace {

constexpr const char* kSection = "Remark";

// Pairs an ini key with a pointer to the CommentSettings member it fills; the same table serves
// load and save.
struct FolderKey {
    const char* key;
    std::filesystem::path CommentSettings::*member;
};

constexpr FolderKey kFolderKeys[] = {
    {"Save", &CommentSettings::saveFolder},
    {"Open", &CommentSettings::openFolder},
    {"Img", &CommentSettings::imageFolder},
};

struct FontFlagKey {
    const char* key;
    bool CommentFont::*member;
};

constexpr FontFlagKey kFontFlagKeys[] = {
    {"Bold", &CommentFont::bold},
    {"Italic", &CommentFont::italic},
    {"Underline", &CommentFont::underline},
};

// The size key is accepted only as plain digits such as "12"; "-3", "12pt" or an empty value keep
// the default size.
bool isDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int> readOptionalInt(const IniFile& ini, const char* key, std::optional<int> def) {
    // The sentinel lies below INT32_MIN, so the range check rejects it together with any value an
    // int cannot hold: 5000000000 gives def rather than a wrapped number.
    constexpr std::int64_t kUnparsable = INT64_MIN;
    const std::int64_t value = ini.readInt(kSection, key, kUnparsable);
    if (value == kUnparsable || value < INT32_MIN || value > INT32_MAX)
        return def;
    return static_cast<int>(value);
}

int readClampedInt(const IniFile& ini, const char* key, int def, int low, int high) {
    // Values out of range are pulled to the nearest limit rather than rejected: Transparency 95
    // loads as 70, and -5 as 0.
    return static_cast<int>(std::clamp<std::int64_t>(ini.readInt(kSection, key, def), low, high));
}

// Starts from defaults, so any key that is missing keeps its default; a stored empty FontName is
// taken as it is.
CommentFont readFont(const IniFile& ini, const CommentFont& defaults) {
    CommentFont font = defaults;
    font.name = ini.readString(kSection, "FontName", defaults.name);
    if (const std::string size = ini.readString(kSection, "FontSize", ""); isDigits(size))
        font.size = size;
    const std::int64_t color = ini.readInt(kSection, "FontColor", toColorRef(defaults.color));
    // A value outside 0 … UINT32_MAX, such as a negative one, gives black rather than the default
    // colour; fromColorRef also turns anything above 0xFFFFFF into black.
    font.color =
        color >= 0 && color <= UINT32_MAX ? fromColorRef(static_cast<std::uint32_t>(color)) : Rgb{};
    // Each flag's default is read from the same member of defaults through the same member
    // pointer.
    for (const auto& k : kFontFlagKeys)
        font.*k.member = ini.readBool(kSection, k.key, defaults.*k.member);
    return font;
}

} // namespace

std::uint32_t toColorRef(Rgb color) {
    // Red goes in the low byte: red 255, green 128, blue 0 gives 0x0080FF.
    return color.red | (static_cast<std::uint32_t>(color.green) << 8) |
           (static_cast<std::uint32_t>(color.blue) << 16);
}

Rgb fromColorRef(std::uint32_t value) {
    if (value > 0xFFFFFF)
        return {};
    return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
            static_cast<std::uint8_t>((value >> 16) & 0xFF)};
}

CommentSettings CommentSettings::load(const IniFile& ini, const std::filesystem::path& remarkFolder,
                                      const CommentSettings& defaults, bool readFontKeys) {
    CommentSettings s = defaults;
    for (const auto& k : kFolderKeys)
        s.*k.member = resolveFolderSetting(ini.value(kSection, k.key), remarkFolder);
    // A missing or unparsable Left or Top keeps the default, which may itself be no position.
    s.left = readOptionalInt(ini, "Left", defaults.left);
    s.top = readOptionalInt(ini, "Top", defaults.top);
    // The placement clamps the size to the screen; here only to what an int holds.
    s.width = readClampedInt(ini, "Width", defaults.width, INT32_MIN, INT32_MAX);
    s.height = readClampedInt(ini, "Height", defaults.height, INT32_MIN, INT32_MAX);
    if (readFontKeys)
        s.font = readFont(ini, defaults.font);
    s.pinned = ini.readBool(kSection, "Pinned", defaults.pinned);
    s.transparency =
        readClampedInt(ini, "Transparency", defaults.transparency, 0, kCommentMaxTransparency);
    return s;
}

void CommentSettings::save(IniFile& ini) const {
    for (const auto& k : kFolderKeys)
        ini.writeString(kSection, k.key, (this->*k.member).string());
    // With no position set, Left and Top are not written, so keys already in the ini stay as they
    // were.
    if (left)
        ini.writeInt(kSection, "Left", *left);
    if (top)
        ini.writeInt(kSection, "Top", *top);
    ini.writeInt(kSection, "Width", width);
    ini.writeInt(kSection, "Height", height);
    ini.writeString(kSection, "FontName", font.name);
    // FontSize is written as typed, possibly empty; an empty value keeps the default size at the
    // next load.
    ini.writeString(kSection, "FontSize", font.size);
    ini.writeInt(kSection, "FontColor", toColorRef(font.color));
    for (const auto& k : kFontFlagKeys)
        ini.writeBool(kSection, k.key, font.*k.member);
    ini.writeBool(kSection, "Pinned", pinned);
    ini.writeInt(kSection, "Transparency", transparency);
}

QRect placeCommentWindow(const CommentSettings& settings, const QRect& screen) {
    // The upper bound never drops below 200, so the clamp range stays valid (std::clamp needs low
    // ≤ high) and a screen narrower than 200 still gets a 200-wide window.
    const int width = std::clamp(settings.width, kCommentMinWindowSize,
                                 std::max(kCommentMinWindowSize, screen.width()));
    const int height = std::clamp(settings.height, kCommentMinWindowSize,
                                  std::max(kCommentMinWindowSize, screen.height()));
    // Tests each edge against the screen's own origin: on a screen at x = 1920 with width 1920,
    // Left 2000 passes (80 ≤ 1920) but Left 100 fails. An edge exactly on the far side still
    // counts as inside.
    const auto inside = [](const std::optional<int>& edge, int origin, int extent) {
        return edge && *edge >= origin && *edge - origin <= extent;
    };
    if (inside(settings.left, screen.left(), screen.width()) &&
        inside(settings.top, screen.top(), screen.height()))
        return {*settings.left, *settings.top, width, height};
    // Centring uses the clamped size: 640×240 on a 1920×1080 screen at 0,0 lands with its top-left
    // corner at 640,420.
    QRect centred(0, 0, width, height);
    centred.moveCenter(screen.center());
    return centred;
}

} // namespace harvik::gui
