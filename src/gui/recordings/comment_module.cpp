#include "gui/recordings/comment_module.h"

#include <QTextEdit>
#include <QWindow>

namespace harvik::gui {

CommentModule::CommentModule(app::NotificationBus& bus, IniFile& config,
                             std::filesystem::path remarkFolder, QWidget* owner)
    : bus_(bus), config_(config), remarkFolder_(std::move(remarkFolder)), owner_(owner) {
    subscription_ = bus_.subscribe(app::rank::Comment,
                                   [this](app::Notification code) { onNotification(code); });
}

CommentModule::~CommentModule() = default;

CommentWindow& CommentModule::ensureWindow() {
    if (!window_) {
        window_ = std::make_unique<CommentWindow>(config_, remarkFolder_);
        if (owner_) {
            // A free window that the desktop keeps above the main window, even when the
            // main window is shown after it (a recording with a comment opened at start-up).
            window_->winId();
            owner_->winId();
            window_->windowHandle()->setTransientParent(owner_->windowHandle());
        }
    }
    return *window_;
}

void CommentModule::show() {
    CommentWindow& window = ensureWindow();
    window.show();
    window.raise();
    window.activateWindow();
    // Typing goes into the text, not into the first control of the tool bar.
    window.editor()->setFocus();
}

void CommentModule::showRecordingComment(const std::optional<CommentRecord>& comment) {
    if (comment)
        ensureWindow().loadRecord(*comment);
    else if (window_)
        window_->clear();
}

void CommentModule::onNotification(app::Notification code) {
    if (!window_)
        return;
    switch (code) {
    case app::Notification::LoadSettings:
        window_->loadSettings();
        break;
    case app::Notification::WriteSettings:
        window_->saveSettings();
        break;
    default:
        // Tool tips follow ShowHint through the application's hint filter (notification 5),
        // and every text of the window is set when it is built (notification 10).
        break;
    }
}

} // namespace harvik::gui
