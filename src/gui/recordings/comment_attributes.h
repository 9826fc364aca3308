#pragma once
// How the font controls change the text: what they ask for, measured against the attributes
// of the target (the selection or the editor's default attributes), and which properties that
// changes.

#include "gui/recordings/comment_settings.h"
#include "recordings/comment_document.h"

#include <QTextCharFormat>

namespace harvik::gui {

inline constexpr int kMinFontPoints = 6;
inline constexpr int kMaxFontPoints = 36;

// The controls' values as a format: the size field's number clamped to 6-36 points, or the
// target's size when the field holds no number; an empty name field keeps the target's font.
CharFormat requestedFormat(const CommentFont& controls, const CharFormat& target);

// Only the properties in which wanted differs from target.
QTextCharFormat changedProperties(const CharFormat& target, const CharFormat& wanted);

} // namespace harvik::gui
