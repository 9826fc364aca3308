#pragma once
// The comment module: creates the comment window on first use and passes it the window
// notifications. Until the window exists there is nothing to load or write: its settings are
// read at its first show.

#include "app/notifications.h"
#include "gui/recordings/comment_window.h"
#include "util/ini_file.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace harvik::gui {

class CommentModule {
public:
    // bus and config (Harvik.ini in memory) must outlive the module, and so must owner, the
    // window the comment window stays above (none when null).
    CommentModule(app::NotificationBus& bus, IniFile& config, std::filesystem::path remarkFolder,
                  QWidget* owner = nullptr);
    ~CommentModule();
    CommentModule(const CommentModule&) = delete;
    CommentModule& operator=(const CommentModule&) = delete;

    // The window, or null before its first use.
    CommentWindow* window() const { return window_.get(); }
    // The window, created when needed (a recording with a comment, the menu command).
    CommentWindow& ensureWindow();
    // The menu command: shows the window and brings it to the front.
    void show();
    // An opened recording's comment: loaded into the window (created when needed); without
    // one an existing window is cleared, so no earlier recording's comment stays beside it.
    void showRecordingComment(const std::optional<CommentRecord>& comment);

private:
    void onNotification(app::Notification code);

    app::NotificationBus& bus_;
    IniFile& config_;
    std::filesystem::path remarkFolder_;
    QWidget* owner_;
    std::unique_ptr<CommentWindow> window_;
    app::Subscription subscription_; // last: ends before the members its listener uses
};

} // namespace harvik::gui
