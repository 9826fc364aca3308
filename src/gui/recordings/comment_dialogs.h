#pragma once
// The dialogs the comment window runs: file names for Open and Save, the font colour, and the
// boxes that report file errors. Tests put their own in place of the standard ones.

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace harvik::gui {

struct CommentDialogs {
    // An existing .rtf or .txt file; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& folder)> openFileName;
    // A name to save under (RTF unless ".txt" is chosen), the overwrite question answered;
    // empty when cancelled.
    std::function<QString(QWidget* parent, const QString& folder, const QString& baseName)>
        saveFileName;
    std::function<std::optional<QColor>(QWidget* parent, const QColor& current)> pickColor;
    std::function<void(QWidget* parent, const QString& caption, const QString& text)> showError;
};

CommentDialogs standardCommentDialogs();

} // namespace harvik::gui
