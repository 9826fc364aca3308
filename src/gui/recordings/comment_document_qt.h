#pragma once
// Conversion between the editor's QTextDocument and the comment model: one paragraph per text
// block, a line break inside a paragraph as U+2028, sizes in half points, the text colour,
// bold, italic, underline and the paragraph alignment. Pictures and other objects in the editor
// have no place in a comment and are left out.

#include "recordings/comment_document.h"

#include <QColor>
#include <QFont>
#include <QTextCharFormat>

class QTextDocument;

namespace harvik::gui {

QColor toQColor(Rgb color);
Rgb toRgb(const QColor& color);

// Every property of the format set explicitly, except the font family when the name is empty
// (the editor's default font then shows).
QTextCharFormat toQtCharFormat(const CharFormat& format);
// The format as shown: properties the Qt format does not set come from base.
CharFormat fromQtCharFormat(const QTextCharFormat& format, const CharFormat& base);
QFont toQFont(const CharFormat& format);

// Replaces the document's content with the comment.
void fillTextDocument(QTextDocument& target, const CommentDocument& comment);
// The document's text in normal form; characters without explicit properties take them from
// base, the editor's default attributes.
CommentDocument toCommentDocument(const QTextDocument& source, const CharFormat& base);

} // namespace harvik::gui
