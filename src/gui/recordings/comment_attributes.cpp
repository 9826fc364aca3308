/*
 * Builds a comment's character format from the font controls and turns it into a Qt format that
 * holds only what differs from the text's current format. requestedFormat lays the controls over
 * the target format. changedProperties then compares the two, so merging its result changes only
 * those properties and leaves the others as they were.
 */
#include "gui/recordings/comment_attributes.h"

#include "gui/recordings/comment_document_qt.h"

#include <QFont>
#include <QString>

#include <algorithm>
#include <charconv>

namespace harvik::gui {
namespace {

// The size field holds digits only; anything else is no number.
std::optional<int> parseSize(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts a leading minus sign; "-3" parses and is later clamped up to
    // kMinFontPoints.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Text such as "12pt" leaves characters unread and gives no number. Digits that overflow int
    // still reach the end and are handled below.
    if (ptr != end)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        return kMaxFontPoints; // a long row of digits is a large number
    return value;
}

} // namespace

CharFormat requestedFormat(const CommentFont& controls, const CharFormat& target) {
    CharFormat wanted = target;
    if (!controls.name.empty())
        wanted.fontName = controls.name;
    if (const auto points = parseSize(controls.size))
        wanted.halfPoints = 2 * std::clamp(*points, kMinFontPoints, kMaxFontPoints);
    // Colour, bold, italic and underline are always taken from the controls.
    wanted.color = controls.color;
    wanted.bold = controls.bold;
    wanted.italic = controls.italic;
    wanted.underline = controls.underline;
    return wanted;
}

QTextCharFormat changedProperties(const CharFormat& target, const CharFormat& wanted) {
    QTextCharFormat change;
    if (wanted.fontName != target.fontName)
        change.setFontFamilies({QString::fromStdString(wanted.fontName)});
    if (wanted.halfPoints != target.halfPoints)
        change.setFontPointSize(wanted.pointSize());
    if (wanted.color != target.color)
        change.setForeground(toQColor(wanted.color));
    if (wanted.bold != target.bold)
        change.setFontWeight(wanted.bold ? QFont::Bold : QFont::Normal);
    if (wanted.italic != target.italic)
        change.setFontItalic(wanted.italic);
    if (wanted.underline != target.underline)
        change.setFontUnderline(wanted.underline);
    // The format is empty when nothing differs.
    return change;
}

} // namespace harvik::gui
