/*
 * Supplies the standard implementations behind CommentDialogs. Each one wraps a Qt dialog and
 * returns an empty string or no value when the user cancels, so the comment window treats a cancel
 * the same way whichever implementations it was given. The four helpers are in an anonymous
 * namespace and are reachable only through standardCommentDialogs.
 */
#include "gui/recordings/comment_dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace harvik::gui {
namespace {

QString openFileName(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Текстовые файлы (*.rtf *.txt)"));
    dialog.setDirectory(folder);
    // A closed dialog and an accepted dialog with no selection both give an empty string, which
    // callers read as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

QString saveFileName(QWidget* parent, const QString& folder, const QString& baseName) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Расширенные текстовые файлы (*.rtf)"),
                           QStringLiteral("Текстовые файлы (*.txt)")});
    // With a default suffix, a name typed without an extension gets ".rtf" added by the dialog.
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    dialog.setDirectory(folder);
    // Preselects the suggested name inside folder; with an empty baseName the name field starts
    // blank.
    if (!baseName.isEmpty())
        dialog.selectFile(QDir(folder).filePath(baseName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

std::optional<QColor> pickColor(QWidget* parent, const QColor& current) {
    const QColor chosen = QColorDialog::getColor(current, parent);
    // getColor returns an invalid colour when the user cancels, and that becomes nullopt.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

void showError(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::critical(parent, caption, text);
}

} // namespace

CommentDialogs standardCommentDialogs() {
    return {openFileName, saveFileName, pickColor, showError};
}

} // namespace harvik::gui
