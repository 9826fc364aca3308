/*
 * Finds a swap file left by an interrupted recording, asks through the hooks what to do, and then
 * recovers, deletes or keeps it. Dialogs come only through RecoveryHooks, and
 * messageBoxRecoveryHooks supplies message-box ones.
 */
#include "gui/scope/interrupted_recording.h"

#include "acquisition/recovery.h"
#include "app/time_stamped_name.h"

#include <ctime>

namespace harvik::gui {

RecoveryHooks messageBoxRecoveryHooks(QWidget* parent, std::function<bool(const QString&)> open) {
    RecoveryHooks hooks;
    hooks.ask = [parent](const QString& text) {
        return QMessageBox::question(parent, QStringLiteral("Harvik"), text,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    };
    hooks.open = std::move(open);
    hooks.showError = [parent](const QString& caption, const QString& text) {
        QMessageBox::critical(parent, caption, text);
    };
    return hooks;
}

void offerInterruptedRecording(const AppPaths& paths, const RecoveryHooks& hooks) {
    const auto found = acquisition::findInterruptedRecording(paths.dataDir);
    if (!found)
        return;
    const auto answer = hooks.ask(QString::fromUtf8(kRecoverQuestion));
    if (answer == QMessageBox::Cancel)
        return;
    if (answer == QMessageBox::No) {
        acquisition::discardInterruptedRecording(*found);
        return;
    }
    const std::filesystem::path folder = paths.dataPath("Data");
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the POSIX thread-safe form; the name carries local time, not UTC.
    localtime_r(&now, &local);
    const std::filesystem::path target = app::uniqueTimeStampedPath(folder, "Harvik", local, ".hk");
    if (Status recovered = acquisition::recoverInterruptedRecording(*found, target); !recovered) {
        // The swap file stays: the next start offers it again.
        hooks.showError(QString::fromUtf8(kRecoverFailedCaption),
                        QString::fromStdString(recovered.error()));
        return;
    }
    // The swap file is deleted only after recovery succeeded. The open hook is optional and its
    // result is not used.
    acquisition::discardInterruptedRecording(*found);
    if (hooks.open)
        hooks.open(QString::fromStdString(target.string()));
}

} // namespace harvik::gui
