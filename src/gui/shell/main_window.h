#pragma once
// The main window: menus, status bar, the five dock panels, the configuration file and panel
// layout, the notification broadcast, the recent-file list, screenshots and the close sequence.

#include "app/command_line.h"
#include "app/main_settings.h"
#include "app/notifications.h"
#include "app/recent_files.h"
#include "gui/shell/panels.h"
#include "gui/shell/shell_hooks.h"
#include "util/app_paths.h"
#include "util/ini_file.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <map>

class QAction;
class QLabel;
class QMenu;

namespace harvik::gui {

class HintFilter;

// Asks a Yes/No/Cancel question with the program's title as caption.
using QuestionAsker = std::function<QMessageBox::StandardButton(const QString& text)>;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppPaths paths, app::CommandLine commandLine, ShellHooks hooks,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The first-show sequence: configuration, notification 4, layout, panel windows, command
    // line. Runs once; the device timer starts when the window is first shown afterwards.
    void startUp();

    app::NotificationBus& notifications() { return bus_; }
    Panels& panels() { return *panels_; }
    IniFile& configuration() { return config_; }
    const app::MainSettings& settings() const { return settings_; }
    const app::RecentFiles& recentFiles() const { return recent_; }
    app::RecentFiles& recentFiles() { return recent_; }
    bool debugMode() const { return commandLine_.debug; }
    void setQuestionAsker(QuestionAsker asker) { ask_ = std::move(asker); }
    // A Yes/No/Cancel question with the program's title as caption.
    QMessageBox::StandardButton ask(const QString& text) { return ask_(text); }
    // Brings the recent-file entries of the File menu up to date with recentFiles().
    void refreshRecentFiles();
    // A menu entry by its object name (the names the tests and the hints use).
    QAction* action(const QString& objectName) const;
    // The File menu's recording entries, for the module that carries them out.
    struct RecordingActions {
        QAction* open = nullptr;
        QAction* save = nullptr;
        QAction* saveFast = nullptr;
        QAction* saveSelection = nullptr;
    };
    const RecordingActions& recordingActions() const { return recordingActions_; }
    // Shows the comment window for Edit > Comments; the entry stays disabled until it is set.
    void setCommentWindowShower(std::function<void()> show);

    // Screenshot of the active panel's window into Screen/.
    void takeScreenshot();
    // Title: "Harvik - <file name>" after a recording was opened or saved in full, and
    // "Harvik - Безымянный" for an empty name (a run started, a recording failed to open).
    void setRecordingTitle(const QString& fileName);
    // Enables the menu entries whose conditions hold now (after a selection came or went).
    void refreshActionStates();
    // Focus frames of buttons and check boxes follow the ShowFocus setting.
    void applyShowFocus();
    // The status bar says "Устройство отключено" while the device is gone, and tells when it is
    // back.
    void showDevicePresence(bool present);

signals:
    void deviceTimerFired();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildFileMenu(QMenu* menu);
    void buildEditMenu(QMenu* menu);
    void buildServiceMenu(QMenu* menu);
    void buildHelpMenu(QMenu* menu);
    QAction* addAction(QMenu* menu, const char* objectName, const char* text,
                       const QKeySequence& shortcut = {});
    void refreshPanelMarks();
    void setPanelCaptionTexts();
    void onNotification(app::Notification code);
    void restoreLayout();
    void saveLayout() const;
    void shutDown();
    void openRecordings(const std::vector<std::string>& names);
    void openHelpFile(const char* name);

    AppPaths paths_;
    app::CommandLine commandLine_;
    ShellHooks hooks_;
    IniFile config_;
    app::MainSettings settings_;
    app::RecentFiles recent_;
    app::NotificationBus bus_;
    app::Subscription subscription_;
    Panels* panels_ = nullptr;
    HintFilter* hints_ = nullptr;
    QLabel* deviceGone_ = nullptr;
    QuestionAsker ask_;
    std::function<void()> showComments_;
    QTimer deviceTimer_;
    QMenu* fileMenu_ = nullptr;
    RecordingActions recordingActions_;
    QAction* channelPanelAction_ = nullptr;
    std::vector<QAction*> recentActions_;
    QAction* recentSeparator_ = nullptr;
    std::map<Panel, QAction*> panelActions_;
    // When an entry is enabled: the subsystem it needs is there, and for the entries that
    // must not run during an acquisition, no acquisition runs.
    struct ActionRule {
        std::function<bool()> available;
        bool runSensitive = true;
    };
    void addRule(QAction* action, std::function<bool()> available, bool runSensitive = true);
    std::map<QAction*, ActionRule> rules_;
    bool running_ = false;
    bool startedUp_ = false;
    bool shownOnce_ = false;
    bool shutDown_ = false;
};

} // namespace harvik::gui
