#pragma once
// The messages of an analysis window: errors, warnings and yes / no questions under the
// window's caption. Message boxes by default; tests put their own functions in.

#include <QString>

#include <functional>

class QWidget;

namespace harvik::gui {

struct AnalysisPrompts {
    std::function<void(const QString&)> error;
    std::function<void(const QString&)> warning;
    std::function<bool(const QString&)> ask; // true for Yes
};

// Message boxes over `parent` with `caption`.
AnalysisPrompts messageBoxPrompts(QWidget* parent, const QString& caption);

} // namespace harvik::gui
