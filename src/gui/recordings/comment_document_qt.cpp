/*
 * Converts between QTextDocument content and the CommentDocument model. fillTextDocument walks the
 * comment's paragraphs and runs, giving each paragraph its own block with its alignment and
 * inserting each run's text with a fully explicit character format. toCommentDocument walks the
 * blocks and their fragments, filling in any property a fragment does not set from base. It passes
 * the text to a CommentBuilder and ends each paragraph with the block's alignment. Line breaks are
 * '\n' in the model and U+2028 in the editor, and sizes are converted to half points.
 */
#include "gui/recordings/comment_document_qt.h"

#include "util/rounding.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace harvik::gui {
namespace {

// This one table serves both directions; a value it does not list maps to Left either way.
constexpr std::pair<Alignment, Qt::Alignment> kAlignments[] = {
    {Alignment::Left, Qt::AlignLeft},
    {Alignment::Center, Qt::AlignHCenter},
    {Alignment::Right, Qt::AlignRight},
    {Alignment::Justify, Qt::AlignJustify},
};

Qt::Alignment toQtAlignment(Alignment alignment) {
    for (const auto& [ours, qt] : kAlignments)
        if (ours == alignment)
            return qt;
    return Qt::AlignLeft;
}

// Leading, trailing and absolute variants count as left and right.
Alignment fromQtAlignment(Qt::Alignment alignment) {
    // Masks out the vertical flags, so AlignHCenter | AlignVCenter still matches Center; a value
    // with no horizontal bit, or one not in the table, falls back to Left.
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
    for (const auto& [ours, qt] : kAlignments)
        if (horizontal == qt)
            return ours;
    return Alignment::Left;
}

// Pasted HTML may give sizes in pixels; the editor lays out text at 96 pixels per inch.
constexpr double kHalfPointsPerPixel = 72.0 / 96.0 * 2.0;

// An explicit point size wins over a pixel size: 10.5 pt gives 21 half points, and 16 px gives 16
// × 1.5 = 24 half points (12 pt). Both results are rounded by roundEvenToInt and limited by
// clampHalfPoints. With neither property set, base is returned as it is, without clamping.
int halfPointsOf(const QTextCharFormat& format, int base) {
    if (format.hasProperty(QTextFormat::FontPointSize))
        return clampHalfPoints(static_cast<int>(roundEvenToInt(format.fontPointSize() * 2.0)));
    if (format.hasProperty(QTextFormat::FontPixelSize))
        return clampHalfPoints(static_cast<int>(
            roundEvenToInt(format.intProperty(QTextFormat::FontPixelSize) * kHalfPointsPerPixel)));
    return base;
}

// Only the first family counts; a missing or empty first family falls back to base's name, which
// may itself be empty.
std::string fontNameOf(const QTextCharFormat& format, const std::string& base) {
    const QStringList families = format.fontFamilies().toStringList();
    if (families.isEmpty() || families.front().isEmpty())
        return base;
    return families.front().toStdString();
}

// Editor text as comment text: U+2028 becomes '\n'; object placeholders (pictures) and other
// characters a comment does not keep are dropped.
std::string commentText(const QString& text) {
    // Works on UCS-4 code points, so a character outside the BMP is tested whole rather than as
    // two surrogate halves; isCommentCharacter decides what else is dropped.
    QString kept;
    kept.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        if (c == QChar::LineSeparator)
            c = U'\n';
        if (c != QChar::ObjectReplacementCharacter && isCommentCharacter(c))
            kept.append(QString::fromUcs4(&c, 1));
    }
    // toStdString encodes the kept characters as UTF-8.
    return kept.toStdString();
}

QString editorText(const std::string& text) {
    // Each '\n' becomes U+2028, so a line break stays inside the current block instead of making
    // insertText start a new paragraph; this reverses the mapping in commentText.
    QString result = QString::fromStdString(text);
    result.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    return result;
}

} // namespace

QColor toQColor(Rgb color) {
    return QColor(color.red, color.green, color.blue);
}

Rgb toRgb(const QColor& color) {
    // Converts colours given in other specs, such as HSV, to RGB before the components are read;
    // alpha is dropped.
    const QColor rgb = color.toRgb();
    return {static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
            static_cast<std::uint8_t>(rgb.blue())};
}

QTextCharFormat toQtCharFormat(const CharFormat& format) {
    QTextCharFormat result;
    if (!format.fontName.empty())
        result.setFontFamilies({QString::fromStdString(format.fontName)});
    // The size is always written, even when the font name is empty, so pasted or default sizes
    // never leak into inserted runs.
    result.setFontPointSize(format.pointSize());
    result.setForeground(toQColor(format.color));
    // Only two weights are written, while reading back counts DemiBold and heavier as bold.
    result.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    result.setFontItalic(format.italic);
    result.setFontUnderline(format.underline);
    return result;
}

CharFormat fromQtCharFormat(const QTextCharFormat& format, const CharFormat& base) {
    CharFormat result;
    result.fontName = fontNameOf(format, base.fontName);
    result.halfPoints = halfPointsOf(format, base.halfPoints);
    // A foreground with NoBrush style means no colour was set, so base's colour applies.
    result.color = format.foreground().style() != Qt::NoBrush ? toRgb(format.foreground().color())
                                                              : base.color;
    // The threshold makes a pasted semibold weight read as bold, while a medium weight reads as
    // not bold.
    result.bold = format.hasProperty(QTextFormat::FontWeight)
                      ? format.fontWeight() >= QFont::DemiBold
                      : base.bold;
    result.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : base.italic;
    // Underline can be set either through the underline style or through the older flag; either
    // one counts as set, and fontUnderline then answers from whichever is present.
    result.underline = format.hasProperty(QTextFormat::TextUnderlineStyle) ||
                               format.hasProperty(QTextFormat::FontUnderline)
                           ? format.fontUnderline()
                           : base.underline;
    return result;
}

// Carries the same font properties as toQtCharFormat; a QFont has no colour, so the colour is not
// carried.
QFont toQFont(const CharFormat& format) {
    QFont font;
    if (!format.fontName.empty())
        font.setFamilies({QString::fromStdString(format.fontName)});
    font.setPointSizeF(format.pointSize());
    font.setBold(format.bold);
    font.setItalic(format.italic);
    font.setUnderline(format.underline);
    return font;
}

void fillTextDocument(QTextDocument& target, const CommentDocument& comment) {
    // clear empties the document; the insertions that follow form one edit block, so they count as
    // a single undo step.
    target.clear();
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    bool first = true;
    for (const Paragraph& paragraph : comment.paragraphs) {
        QTextBlockFormat blockFormat;
        blockFormat.setAlignment(toQtAlignment(paragraph.alignment));
        // A cleared document already holds one empty block, so the first paragraph takes it over
        // by setting its format; without this the text would start with an empty paragraph. With
        // no paragraphs, that single empty block stays.
        if (first)
            cursor.setBlockFormat(blockFormat);
        else
            cursor.insertBlock(blockFormat);
        first = false;
        for (const TextRun& run : paragraph.runs)
            cursor.insertText(editorText(run.text), toQtCharFormat(run.format));
    }
    cursor.endEditBlock();
}

CommentDocument toCommentDocument(const QTextDocument& source, const CharFormat& base) {
    CommentBuilder builder;
    // endParagraph is called for every block, empty ones included, so blank lines come back as
    // paragraphs.
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Only valid fragments are converted, and each becomes its own run with its own
            // resolved format.
            if (fragment.isValid())
                builder.appendText(commentText(fragment.text()),
                                   fromQtCharFormat(fragment.charFormat(), base));
        }
        builder.endParagraph(fromQtAlignment(block.blockFormat().alignment()));
    }
    return builder.finish();
}

} // namespace harvik::gui
