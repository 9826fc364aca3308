/*
 * Builds the prompts of an analysis window from modal message boxes that show the window's caption
 * over the given parent.
 */
#include "gui/analysis/analysis_prompts.h"

#include <QMessageBox>

namespace harvik::gui {

AnalysisPrompts messageBoxPrompts(QWidget* parent, const QString& caption) {
    AnalysisPrompts p;
    p.error = [parent, caption](const QString& text) {
        QMessageBox::critical(parent, caption, text);
    };
    p.warning = [parent, caption](const QString& text) {
        QMessageBox::warning(parent, caption, text);
    };
    p.ask = [parent, caption](const QString& text) {
        // Any answer other than Yes counts as false.
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    return p;
}

} // namespace harvik::gui
