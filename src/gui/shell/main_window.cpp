/*
 * Drives the main window's life cycle. The constructor builds the panels, the hint filter, the
 * device-gone label, the menus, a single-shot device timer and a subscription to the window's own
 * notification bus. The first show runs startUp, which creates folders, loads the ini file,
 * broadcasts LoadSettings and SetTexts, restores the layout, builds the panel windows and opens
 * the command-line recordings; it then arms the timer that calls deviceStart 100 ms later.
 * Settings move between config_ and settings_ only through the LoadSettings and WriteSettings
 * notifications. A close asks askBeforeDataLost, and shutDown then saves settings and layout and
 * stops the device, once.
 */
#include "gui/shell/main_window.h"

#include "app/layout_file.h"
#include "app/working_folders.h"
#include "gui/shell/hint_filter.h"
#include "gui/shell/screenshot.h"
#include "util/atomic_file.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>

#include <cstdio>
#include <filesystem>

namespace harvik::gui {
namespace {

constexpr const char* kTitle = "Harvik";
constexpr int kDeviceTimerMs = 100;
constexpr const char* kDeviceGoneText = "Устройство отключено";
constexpr const char* kDeviceBackText = "Устройство подключено";
constexpr int kDeviceBackShownMs = 5000;
// Caps the layout file read at 1 MiB.
constexpr std::uint64_t kLayoutFileLimit = 1 << 20;
// For example, a 1920×1040 available area gives a 1728×936 frame.
constexpr double kFirstStartScreenShare = 0.9; // of the available screen, each way

void reportOnStderr(const std::string& message) {
    std::fprintf(stderr, "harvik: %s\n", message.c_str());
}

QMessageBox::StandardButton askWithMessageBox(QWidget* parent, const QString& text) {
    return QMessageBox::warning(parent, QString::fromLatin1(kTitle), text,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

} // namespace

MainWindow::MainWindow(AppPaths paths, app::CommandLine commandLine, ShellHooks hooks,
                       QWidget* parent)
    : QMainWindow(parent), paths_(std::move(paths)), commandLine_(std::move(commandLine)),
      hooks_(std::move(hooks)) {
    setWindowTitle(QString::fromLatin1(kTitle));
    setObjectName(QStringLiteral("fmMain"));
    setDockNestingEnabled(true);
    setMinimumSize(640, 480);
    resize(800, 600);
    // This is the default asker behind ask(); setQuestionAsker replaces it.
    ask_ = [this](const QString& text) {
        return askWithMessageBox(this, text);
    };

    panels_ = new Panels(this);
    hints_ = new HintFilter(statusBar(), this);
    deviceGone_ = new QLabel(QString::fromUtf8(kDeviceGoneText), this);
    deviceGone_->setObjectName(QStringLiteral("deviceGone"));
    statusBar()->addPermanentWidget(deviceGone_);
    deviceGone_->hide();
    // Installed on the application rather than the window, so the tips and hints of every widget,
    // dialogs included, pass through it.
    qApp->installEventFilter(hints_);
    buildMenus();
    connect(panels_, &Panels::visibilityChanged, this, [this] {
        // Dock visibility settles after the event that changed it.
        QTimer::singleShot(0, this, [this] { refreshPanelMarks(); });
    });

    // Single-shot and started only on the first show, so deviceStart runs once and after the
    // window is visible. Any message box it raises then has a parent on screen.
    deviceTimer_.setSingleShot(true);
    deviceTimer_.setInterval(kDeviceTimerMs);
    connect(&deviceTimer_, &QTimer::timeout, this, [this] {
        if (hooks_.deviceStart)
            hooks_.deviceStart(this);
        // The signal fires even when no deviceStart hook is set.
        emit deviceTimerFired();
    });

    // The window subscribes to its own bus, so the notifications it broadcasts in startUp and
    // shutDown reach onNotification. The subscription lives as long as the window.
    subscription_ =
        bus_.subscribe(app::rank::MainWindow, [this](app::Notification n) { onNotification(n); });
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(hints_);
}

void MainWindow::startUp() {
    if (startedUp_)
        return;
    // Failures here are only reported on stderr and startup goes on. When the ini file fails to
    // load, config_ keeps what it already held.
    if (auto status = app::createWorkingFolders(paths_); !status)
        reportOnStderr(status.error());
    if (auto loaded = IniFile::load(paths_.iniFile()))
        config_ = std::move(loaded.value());
    else
        reportOnStderr(loaded.error());

    // LoadSettings must come first: it fills settings_ from config_ before captions are set and
    // before the layout and panels are restored.
    bus_.broadcast(app::Notification::LoadSettings);
    bus_.broadcast(app::Notification::SetTexts);
    restoreLayout();

    // The oscilloscope is shown whatever the restored state says. createVisibleWindows then builds
    // content for every shown panel that has a factory and hides the shown ones that have none.
    panels_->setShown(Panel::Oscilloscope, true);
    panels_->createVisibleWindows();
    refreshPanelMarks();
    refreshActionStates();

    // Recordings are opened last, once the panel windows exist.
    openRecordings(commandLine_.recordings);
    startedUp_ = true;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The startedUp_ guard lets a caller run startUp before show without it running twice.
    if (!startedUp_)
        startUp();
    // Later shows, such as restoring from minimized, do not start the device again.
    if (!shownOnce_) {
        shownOnce_ = true;
        deviceTimer_.start();
    }
}

void MainWindow::applyShowFocus() {
    // If the application style is not a HintTimingStyle, the setting has no effect.
    if (auto* style = dynamic_cast<HintTimingStyle*>(QApplication::style()))
        style->setShowFocus(settings_.showFocus);
}

void MainWindow::onNotification(app::Notification code) {
    switch (code) {
    case app::Notification::LoadSettings:
        settings_ = app::MainSettings::load(config_, paths_.dataDir);
        // The recent list is given a check for whether each name exists on disk.
        recent_.load(config_,
                     [](const std::string& name) { return std::filesystem::exists(name); });
        hints_->setShowHint(settings_.showHint);
        applyShowFocus();
        refreshRecentFiles();
        channelPanelAction_->setChecked(settings_.channelPanelShown);
        break;
    case app::Notification::OptionsChanged:
        hints_->setShowHint(settings_.showHint);
        applyShowFocus();
        break;
    case app::Notification::WriteSettings:
        settings_.save(config_);
        recent_.save(config_);
        break;
    case app::Notification::RunStarted:
    case app::Notification::RunEnded:
        // Turns the run state on or off, then re-evaluates every entry rule so that run-sensitive
        // entries follow it.
        running_ = code == app::Notification::RunStarted;
        refreshActionStates();
        break;
    case app::Notification::ProgressStarted:
    case app::Notification::ProgressEnded:
        // The whole window stays disabled from ProgressStarted until ProgressEnded.
        setEnabled(code == app::Notification::ProgressEnded);
        break;
    case app::Notification::SetTexts:
        setPanelCaptionTexts();
        break;
    default:
        break;
    }
}

void MainWindow::setPanelCaptionTexts() {
    struct ButtonText {
        const char* objectName;
        const char* hint;
    };
    // The dock caption buttons Qt provides: close and undock.
    static constexpr ButtonText kButtons[] = {
        {"qt_dockwidget_closebutton", "Закрыть панель"},
        {"qt_dockwidget_floatbutton",
         "Отстыковать текущую панель (преобразовать в плавающее окно)"},
    };
    // Looks the buttons up by the object names Qt gives them inside each dock. A button that is
    // not found is skipped.
    for (Panel p : kAllPanels)
        for (const auto& b : kButtons)
            if (auto* button =
                    panels_->dock(p)->findChild<QAbstractButton*>(QLatin1String(b.objectName)))
                button->setToolTip(QString::fromUtf8(b.hint));
}

void MainWindow::refreshPanelMarks() {
    for (const auto& [panel, act] : panelActions_)
        act->setChecked(panels_->isShown(panel));
    // For example, with only the oscilloscope shown, anyOtherShown stays false, the caption flag
    // is set and all captions hide. Showing the generator clears the flag and brings the captions
    // back.
    bool anyOtherShown = false;
    for (Panel p : kAllPanels)
        anyOtherShown |= p != Panel::Oscilloscope && panels_->isShown(p);
    // Alone, the oscilloscope fills the window without a caption bar.
    if (anyOtherShown)
        settings_.dockStyle &= ~app::kDockStyleCaptionHidden;
    else
        settings_.dockStyle |= app::kDockStyleCaptionHidden;
    panels_->setCaptionsHidden(!anyOtherShown);
}

void MainWindow::addRule(QAction* action, std::function<bool()> available, bool runSensitive) {
    rules_[action] = {std::move(available), runSensitive};
}

void MainWindow::refreshActionStates() {
    // An entry is enabled when its subsystem is available and it is not both run-sensitive and in
    // a running acquisition. During a run, Save is disabled even with its hook set, while the copy
    // entries stay enabled.
    for (const auto& [act, rule] : rules_)
        act->setEnabled(!(running_ && rule.runSensitive) && rule.available());
    // Recent-file entries follow the same rule, with the openRecording hook standing for
    // availability and every entry treated as run-sensitive.
    for (QAction* a : recentActions_)
        a->setEnabled(!running_ && static_cast<bool>(hooks_.openRecording));
}

void MainWindow::restoreLayout() {
    // A failed or oversized read is carried on as a layout failure, so it ends in the same
    // fallback as a bad decode.
    const auto bytes = readWholeFile(paths_.layoutFile(), kLayoutFileLimit);
    const auto layout = bytes ? app::decodeLayout(std::string_view(
                                    reinterpret_cast<const char*>(bytes->data()), bytes->size()))
                              : Result<app::PanelLayout>(bytes.failure());
    const auto asBytes = [](const std::vector<std::uint8_t>& v) {
        return QByteArray(reinterpret_cast<const char*>(v.data()),
                          static_cast<qsizetype>(v.size()));
    };
    // If the read, the decode, restoreGeometry or restoreState fails, the fallback below sets the
    // geometry instead.
    if (layout && restoreGeometry(asBytes(layout->geometry)) &&
        restoreState(asBytes(layout->state)))
        return;
    // No usable layout (a first start): most of the screen, centred, so that the chart and
    // every panel of the oscilloscope show at once.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        QRect frame(QPoint(), available.size() * kFirstStartScreenShare);
        frame.moveCenter(available.center());
        setGeometry(frame);
    }
}

void MainWindow::saveLayout() const {
    const auto toVector = [](const QByteArray& a) {
        return std::vector<std::uint8_t>(a.begin(), a.end());
    };
    const std::string text = app::encodeLayout({toVector(saveGeometry()), toVector(saveState())});
    // A failed write is only reported on stderr; the close still completes.
    const auto status = writeFileAtomically(
        paths_.layoutFile(),
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!status)
        reportOnStderr(status.error());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A missing askBeforeDataLost hook closes without asking. A false answer ignores the close and
    // the window stays open.
    if (!shutDown_ && hooks_.askBeforeDataLost && !hooks_.askBeforeDataLost()) {
        event->ignore();
        return;
    }
    shutDown();
    event->accept();
}

void MainWindow::shutDown() {
    // The guard makes the save sequence run only once, even if another close event arrives.
    if (shutDown_)
        return;
    shutDown_ = true;
    // WriteSettings must come before config_.save so that settings_ and the recent list are in
    // config_ when it is written. The device stops only after everything is saved.
    bus_.broadcast(app::Notification::WriteSettings);
    if (auto status = config_.save(paths_.iniFile()); !status)
        reportOnStderr(status.error());
    saveLayout();
    if (hooks_.deviceStop)
        hooks_.deviceStop();
}

void MainWindow::openRecordings(const std::vector<std::string>& names) {
    if (names.empty())
        return;
    if (!hooks_.openRecording) {
        reportOnStderr("opening recordings is not available in this build");
        return;
    }
    // A failure to open one recording does not stop the others.
    for (const auto& name : names) {
        // Relative names are resolved against the current working directory before they reach the
        // hook.
        const QString full = QFileInfo(QString::fromStdString(name)).absoluteFilePath();
        hooks_.openRecording(full);
    }
}

void MainWindow::showDevicePresence(bool present) {
    // While the device is absent the permanent label shows. When it returns, the label hides and
    // the back message stays for 5 s.
    deviceGone_->setVisible(!present);
    if (present)
        statusBar()->showMessage(QString::fromUtf8(kDeviceBackText), kDeviceBackShownMs);
}

void MainWindow::setRecordingTitle(const QString& fileName) {
    // For example, "runs/test.dat" gives "Harvik - test.dat".
    setWindowTitle(
        QString::fromLatin1(kTitle) + QStringLiteral(" - ") +
        (fileName.isEmpty() ? QStringLiteral("Безымянный") : QFileInfo(fileName).fileName()));
}

void MainWindow::takeScreenshot() {
    // The active panel is found from keyboard focus. If its dock has no content yet, the
    // oscilloscope dock itself is captured, caption included.
    QWidget* window = panels_->dock(panels_->activePanel())->widget();
    if (!window)
        window = panels_->dock(Panel::Oscilloscope);
    const auto saved =
        saveScreenshot(window, paths_.dataPath("Screen"), QString::fromLatin1(kTitle));
    if (!saved) {
        QMessageBox::critical(this, QStringLiteral("Ошибка записи"),
                              QString::fromStdString(saved.error()));
        return;
    }
    // The saved path stays in the status bar for 5 s. With screenShotDir set, the file manager
    // also opens on the file.
    statusBar()->showMessage(QString::fromStdString(saved->string()), 5000);
    if (settings_.screenShotDir)
        revealInFileManager(*saved);
}

} // namespace harvik::gui
