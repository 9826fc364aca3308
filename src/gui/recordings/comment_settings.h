#pragma once
// The comment window's keys in section Remark of Harvik.ini, and where its stored placement
// puts the window on the screen.

#include "recordings/comment_document.h"
#include "util/ini_file.h"

#include <QRect>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace harvik::gui {

inline constexpr int kCommentMinWindowSize = 200;
inline constexpr int kCommentDefaultWidth = 640;
inline constexpr int kCommentDefaultHeight = 240;
inline constexpr int kCommentMaxTransparency = 70;

// Colours as Harvik.ini and recordings store them: 0x00BBGGRR. A value with any of the top
// eight bits set names a system colour, which is read as black, the text colour.
std::uint32_t toColorRef(Rgb color);
Rgb fromColorRef(std::uint32_t value);

// The font controls of the window.
struct CommentFont {
    std::string name;
    std::string size; // the size field as typed: digits, or empty
    Rgb color;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const CommentFont&) const = default;
};

struct CommentSettings {
    std::filesystem::path saveFolder;
    std::filesystem::path openFolder;
    std::filesystem::path imageFolder;
    // No position: the window is centred.
    std::optional<int> left;
    std::optional<int> top;
    int width = kCommentDefaultWidth;
    int height = kCommentDefaultHeight;
    CommentFont font;
    bool pinned = false;
    int transparency = 0; // percent, 0-70

    // Keys missing or unparsable keep the value of defaults (the window's position and font).
    // The font keys are read only when readFont is set. Folder keys fall back to remarkFolder,
    // which is created, when the stored folder does not exist.
    static CommentSettings load(const IniFile& ini, const std::filesystem::path& remarkFolder,
                                const CommentSettings& defaults, bool readFont);
    void save(IniFile& ini) const;
};

// The window's frame position and client size on a screen: sizes clamped to 200 … the screen's
// size; a left edge outside 0 … screen width or a top edge outside 0 … screen height (measured
// from the screen's corner), or no stored position, centres the window on the screen.
QRect placeCommentWindow(const CommentSettings& settings, const QRect& screen);

} // namespace harvik::gui
