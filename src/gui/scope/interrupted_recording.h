#pragma once
// At start-up: a recording that a crash, a power loss or a disconnect interrupted is offered
// back. Yes writes it into Data/ under a time-stamped name and opens it; No deletes it; Cancel
// keeps it for the next start.

#include "util/app_paths.h"

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace harvik::gui {

inline constexpr const char* kRecoverQuestion =
    "Предыдущая регистрация сигнала была прервана.\n"
    "Восстановить полученные данные и сохранить их в папке Data?";
inline constexpr const char* kRecoverFailedCaption = "Не удалось восстановить запись";

struct RecoveryHooks {
    // The question (Yes / No / Cancel).
    std::function<QMessageBox::StandardButton(const QString& text)> ask;
    // Opens the recovered file as the current recording.
    std::function<bool(const QString& file)> open;
    // Shows a failure.
    std::function<void(const QString& caption, const QString& text)> showError;
};

// Hooks that ask and report with message boxes over parent.
RecoveryHooks messageBoxRecoveryHooks(QWidget* parent, std::function<bool(const QString&)> open);

// Offers the interrupted recording in the data folder, if there is one. The swap file of this
// instance must already be claimed, so that it is not taken for an interrupted one.
void offerInterruptedRecording(const AppPaths& paths, const RecoveryHooks& hooks);

} // namespace harvik::gui
