// The main window's menu bar: entries, shortcuts, and the recent-file list.
#include "gui/shell/about_dialog.h"
#include "gui/shell/main_window.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenuBar>
#include <QUrl>

namespace harvik::gui {

// The visible text is UTF-8 because the captions are Cyrillic, and the object name is Latin-1. An
// empty shortcut is left unset.
QAction* MainWindow::addAction(QMenu* menu, const char* objectName, const char* text,
                               const QKeySequence& shortcut) {
    auto* act = menu->addAction(QString::fromUtf8(text));
    act->setObjectName(QString::fromLatin1(objectName));
    if (!shortcut.isEmpty())
        act->setShortcut(shortcut);
    return act;
}

// Searches the menu bar's descendants, which include each menu's actions. It returns null when no
// entry has that name.
QAction* MainWindow::action(const QString& objectName) const {
    return menuBar()->findChild<QAction*>(objectName);
}

void MainWindow::setCommentWindowShower(std::function<void()> show) {
    showComments_ = std::move(show);
    // The refresh lets Edit > Comments become enabled right away rather than at the next state
    // change.
    refreshActionStates();
}

void MainWindow::buildMenus() {
    buildFileMenu(menuBar()->addMenu(QStringLiteral("&Файл")));
    buildEditMenu(menuBar()->addMenu(QStringLiteral("&Правка")));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&Вид"));
    channelPanelAction_ = addAction(view, "miChannelPanel", "Панель &каналов");
    channelPanelAction_->setCheckable(true);
    // setChecked from LoadSettings also emits toggled when the state changes, so the hook hears
    // the loaded state at startup.
    connect(channelPanelAction_, &QAction::toggled, this, [this](bool shown) {
        settings_.channelPanelShown = shown;
        if (hooks_.showChannelPanel)
            hooks_.showChannelPanel(shown);
    });

    QMenu* analysis = menuBar()->addMenu(QStringLiteral("&Анализ"));
    // These entries are wired only after the Service menu has added the generator entry, so the
    // loops below cover all four panel entries.
    panelActions_[Panel::SecondaryAnalysis] =
        addAction(analysis, "miSecondary", "Вторичное напряжение");
    panelActions_[Panel::CylinderEfficacy] =
        addAction(analysis, "miCylinderEfficacy", "Эффективность работы цилиндров");
    panelActions_[Panel::CylinderComparison] =
        addAction(analysis, "miCylinderComparison", "Сравнение цилиндров");

    buildServiceMenu(menuBar()->addMenu(QStringLiteral("&Сервис")));
    buildHelpMenu(menuBar()->addMenu(QStringLiteral("Сп&равка")));

    for (const auto& [panel, act] : panelActions_) {
        act->setCheckable(true);
        const Panel p = panel;
        // The check state the entry just took becomes the dock's visibility. The visibility signal
        // then resynchronises every mark through refreshPanelMarks.
        connect(act, &QAction::triggered, this,
                [this, p](bool checked) { panels_->setShown(p, checked); });
    }
    // The secondary analysis stays usable during a run; the other panels do not.
    for (const auto& [panel, act] : panelActions_)
        addRule(
            act, [this, p = panel] { return panels_->available(p); },
            panel != Panel::SecondaryAnalysis);
}

void MainWindow::buildFileMenu(QMenu* menu) {
    fileMenu_ = menu;
    const auto canOpen = [this] {
        return static_cast<bool>(hooks_.openRecording);
    };
    const auto canSave = [this] {
        return static_cast<bool>(hooks_.saveRecording);
    };
    // New comes with the workspaces of the oscilloscope.
    addRule(addAction(menu, "miNew", "&Новый…", QKeySequence(Qt::CTRL | Qt::Key_N)),
            [] { return false; });
    auto& acts = recordingActions_;
    acts.open = addAction(menu, "miOpen", "&Открыть…", QKeySequence(Qt::CTRL | Qt::Key_O));
    acts.save = addAction(menu, "miSave", "&Сохранить…", QKeySequence(Qt::CTRL | Qt::Key_S));
    acts.saveFast =
        addAction(menu, "miSaveFast", "Сохранить &быстро", QKeySequence(Qt::ALT | Qt::Key_S));
    acts.saveSelection = addAction(menu, "miSaveSelection", "Сохранить &выделенный участок…",
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    addRule(acts.open, canOpen);
    addRule(acts.save, canSave);
    addRule(acts.saveFast, canSave);
    // Save selection needs the save hook plus a selectionShown hook that currently returns true.
    addRule(acts.saveSelection, [this, canSave] {
        return canSave() && hooks_.selectionShown && hooks_.selectionShown();
    });

    recentSeparator_ = menu->addSeparator();
    // All kCapacity entries are built up front and only shown or hidden later. Each keeps its
    // index k and looks up the name when triggered, so it follows the list as it changes, and an
    // index past the list's end does nothing.
    for (std::size_t k = 0; k < app::RecentFiles::kCapacity; ++k) {
        auto* act = menu->addAction(QString());
        act->setObjectName(QStringLiteral("miRecent%1").arg(k + 1));
        connect(act, &QAction::triggered, this, [this, k] {
            if (k >= recent_.names().size() || !hooks_.openRecording)
                return;
            hooks_.openRecording(QString::fromStdString(recent_.names()[k]));
        });
        recentActions_.push_back(act);
    }
    menu->addSeparator();
    // Exit goes through close(), so it gets the same data-loss question and shutdown as the
    // window's close button.
    connect(addAction(menu, "miExit", "В&ыход", QKeySequence(Qt::CTRL | Qt::Key_Q)),
            &QAction::triggered, this, &QWidget::close);
    // At this point recent_ has not been loaded from the configuration yet; LoadSettings calls
    // refreshRecentFiles again once it has.
    refreshRecentFiles();
}

void MainWindow::refreshRecentFiles() {
    const auto& names = recent_.names();
    // With two names, only the first two entries show, labelled menuText(1, …) and menuText(2, …),
    // and the separator shows only when the list is not empty.
    recentSeparator_->setVisible(!names.empty());
    for (std::size_t k = 0; k < recentActions_.size(); ++k) {
        QAction* act = recentActions_[k];
        act->setVisible(k < names.size());
        if (k < names.size())
            act->setText(QString::fromStdString(app::RecentFiles::menuText(k + 1, names[k])));
    }
    refreshActionStates();
}

void MainWindow::buildEditMenu(QMenu* menu) {
    // The chart's data and selection change under the menu: its entries are checked as it opens.
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::refreshActionStates);
    const auto selectionShown = [this] {
        return hooks_.selectionShown && hooks_.copySelection && hooks_.selectionShown();
    };
    // Tuple order fixes the format index passed to copySelection: 0 for bitmap, 1 for vector and 2
    // for text.
    int format = 0;
    for (const auto& [name, text, key] :
         {std::tuple{"miCopyBitmap", "Копировать как &растровый рисунок", Qt::Key_C},
          std::tuple{"miCopyVector", "Копировать как &векторный рисунок", Qt::Key_X},
          std::tuple{"miCopyText", "Копировать как &текстовый блок", Qt::Key_T}}) {
        QAction* copy = addAction(menu, name, text, QKeySequence(Qt::CTRL | Qt::SHIFT | key));
        addRule(copy, selectionShown, false);
        // format is captured by value, so each entry keeps its own index after the loop increments
        // it.
        connect(copy, &QAction::triggered, this, [this, format] { hooks_.copySelection(format); });
        ++format;
    }
    menu->addSeparator();
    QAction* comments =
        addAction(menu, "miComments", "&Комментарии", QKeySequence(Qt::CTRL | Qt::Key_R));
    // Enabled once setCommentWindowShower has supplied a function, and kept enabled during a run.
    addRule(
        comments, [this] { return static_cast<bool>(showComments_); }, false);
    connect(comments, &QAction::triggered, this, [this] {
        if (showComments_)
            showComments_();
    });
    QAction* bounds = addAction(menu, "miSelectionBounds", "Границы выделенного &участка…",
                                QKeySequence(Qt::CTRL | Qt::Key_B));
    addRule(
        bounds,
        [this] {
            // Needs both hooks and a chart that currently holds data.
            return hooks_.chartHoldsData && hooks_.editSelectionBounds && hooks_.chartHoldsData();
        },
        false);
    connect(bounds, &QAction::triggered, this, [this] { hooks_.editSelectionBounds(); });
    menu->addSeparator();
    connect(addAction(menu, "miScreenshot", "&Сохранить снимок активного окна",
                      QKeySequence(Qt::CTRL | Qt::Key_Print)),
            &QAction::triggered, this, &MainWindow::takeScreenshot);
}

void MainWindow::buildServiceMenu(QMenu* menu) {
    // Entries ruled by never stay disabled.
    const auto never = [] {
        return false;
    };
    addRule(addAction(menu, "miLoadWorkSpace", "Загрузить &рабочее окружение…"), never);
    addRule(addAction(menu, "miLoadViewOptions", "Загрузить настройки &вида…"), never);
    addRule(addAction(menu, "miLoadAxisPositions", "Загрузить позиции &осей…"), never);
    addRule(addAction(menu, "miSaveSettings", "&Сохранить настройки…"), never);
    menu->addSeparator();
    // This entry gets its checkable toggle and its availability rule from the loops in buildMenus.
    panelActions_[Panel::Generator] =
        addAction(menu, "miGenerator", "&Генератор", QKeySequence(Qt::CTRL | Qt::Key_G));
    addRule(addAction(menu, "miScannerPort", "&Порт OBD сканера"), never);
    addRule(addAction(menu, "miFirmwareUpdate", "О&бновление ПО устройства"), never);
    menu->addSeparator();
    addRule(addAction(menu, "miOptions", "&Настройка…"), never);
}

void MainWindow::buildHelpMenu(QMenu* menu) {
    connect(addAction(menu, "miHelp", "&Справка"), &QAction::triggered, this,
            [this] { openHelpFile("Help.chm"); });
    connect(addAction(menu, "miManual", "&Руководство"), &QAction::triggered, this,
            [this] { openHelpFile("Help.pdf"); });
    menu->addSeparator();
    connect(addAction(menu, "miAbout", "&О программе…"), &QAction::triggered, this, [this] {
        // Without a deviceFields hook, the About window gets an empty field list.
        AboutDialog dialog(hooks_.deviceFields ? hooks_.deviceFields()
                                               : std::vector<std::pair<QString, QString>>{},
                           this);
        dialog.exec();
    });
}

void MainWindow::openHelpFile(const char* name) {
    // Help files are taken from the factory folder. A missing file, or one the system cannot open,
    // produces an error box showing the full path.
    const auto path = paths_.factoryDir / name;
    const QString file = QString::fromStdString(path.string());
    if (!QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        QMessageBox::critical(this, QStringLiteral("Harvik"),
                              QStringLiteral("Не удалось открыть файл\n%1").arg(file));
    }
}

} // namespace harvik::gui
