/*
 * Tests the main window's start-up, close and menu behaviour against temporary program paths. Each
 * window is built through the fixture, which records every question asked and answers with a
 * chosen button, and which gives the oscilloscope panel a plain widget. Most program actions are
 * ShellHooks callbacks that the tests replace with counters and lists, so a test checks that a
 * menu entry or notification reaches its hook. The steps always run in the same order: construct,
 * startUp, then show or close. Settings and layout are written at close and read back by a later
 * window.
 */
#include "gui/analysis/sec_options_keeper.h"
#include "gui/shell/main_window.h"
#include "util/ini_file.h"

#include <QAction>
#include <QDockWidget>
#include <QImageReader>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "support/temp_app_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace harvik::gui {
namespace {

namespace fs = std::filesystem;

class MainWindowTest : public ::testing::Test {
protected:
    // Every window answers questions with the fixture's answer, which is No unless changed, and
    // logs each question's text in questions.
    std::unique_ptr<MainWindow> makeWindow(app::CommandLine cl = {}, ShellHooks hooks = {}) {
        auto w = std::make_unique<MainWindow>(paths, std::move(cl), std::move(hooks));
        w->setQuestionAsker([this](const QString& text) {
            questions.push_back(text);
            return answer;
        });
        w->panels().setFactory(Panel::Oscilloscope, [] { return new QWidget; });
        return w;
    }

    test::TempAppPaths temp;
    const test::TempDir& root = temp.root;
    const AppPaths& paths = temp.paths;
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList questions;
};

TEST_F(MainWindowTest, FirstStartUsesDefaultsShowsOnlyTheOscilloscopeAndWritesFilesAtExit) {
    auto w = makeWindow();
    w->startUp();
    w->show();
    EXPECT_TRUE(w->panels().isShown(Panel::Oscilloscope));
    for (Panel p : {Panel::Generator, Panel::SecondaryAnalysis, Panel::CylinderEfficacy,
                    Panel::CylinderComparison})
        EXPECT_FALSE(w->panels().isShown(p));
    EXPECT_TRUE(w->panels().captionsHidden());
    // Without a saved layout the window takes most of the screen, centred on it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(w->width(), screen.width() * 0.9, 1);
    EXPECT_NEAR(w->height(), screen.height() * 0.9, 1);
    EXPECT_LE((w->geometry().center() - screen.center()).manhattanLength(), 2);
    // The oscilloscope dock cannot be closed by the user.
    EXPECT_FALSE(w->panels().dock(Panel::Oscilloscope)->features() &
                 QDockWidget::DockWidgetClosable);
    for (const char* folder : {"Options/WorkSpace", "Options/AxisPos", "Data", "Etalon", "Remark"})
        EXPECT_TRUE(fs::is_directory(paths.dataPath(folder))) << folder;
    // No ini file is written at start-up. It and the layout file only appear when the window
    // closes.
    EXPECT_FALSE(fs::exists(paths.iniFile()));

    EXPECT_TRUE(w->close());
    ASSERT_TRUE(fs::exists(paths.iniFile()));
    ASSERT_TRUE(fs::exists(paths.layoutFile()));
    const auto ini = IniFile::load(paths.iniFile());
    ASSERT_TRUE(ini);
    EXPECT_EQ(ini->readString("Main", "ShowHint", "?"), "0");
    EXPECT_EQ(ini->readString("Main", "MessageNoInit", "?"), "1");
    EXPECT_EQ(ini->readInt("Main", "DockStyle", -1), 65536);
    EXPECT_EQ(ini->readInt("Main", "FileListCount", -1), 0);
}

TEST_F(MainWindowTest, LayoutAndSettingsAreRestoredOnTheNextStart) {
    {
        auto w = makeWindow();
        w->startUp();
        w->show();
        w->resize(700, 500);
        // The dock area, the size and the channel panel check mark are changed before closing, so
        // the next window can prove each was restored.
        w->addDockWidget(Qt::RightDockWidgetArea, w->panels().dock(Panel::Oscilloscope));
        w->action(QStringLiteral("miChannelPanel"))->setChecked(true);
        ASSERT_TRUE(w->close());
    }
    // The restored check mark reaches the oscilloscope's channel panel.
    std::vector<bool> channelPanelShown;
    ShellHooks hooks;
    hooks.showChannelPanel = [&](bool shown) {
        channelPanelShown.push_back(shown);
    };
    auto w = makeWindow({}, std::move(hooks));
    w->startUp();
    w->show();
    EXPECT_EQ(w->size(), QSize(700, 500));
    EXPECT_EQ(w->dockWidgetArea(w->panels().dock(Panel::Oscilloscope)), Qt::RightDockWidgetArea);
    EXPECT_TRUE(w->action(QStringLiteral("miChannelPanel"))->isChecked());
    // The restored check mark is passed to the hook once at start-up. Triggering the entry then
    // sends false.
    EXPECT_EQ(channelPanelShown, std::vector<bool>{true});
    w->action(QStringLiteral("miChannelPanel"))->trigger();
    EXPECT_EQ(channelPanelShown, (std::vector<bool>{true, false}));
}

// The ignition analysis options come from Harvik.ini at start-up and go back at exit, though no
// analysis window was opened.
TEST_F(MainWindowTest, AnalysisOptionsAreKeptWithoutTheirWindow) {
    {
        IniFile ini;
        ini.writeInt("Sec", "TimeAbsence", 15);
        ini.writeBool("Sec", "LockDraw", true);
        fs::create_directories(paths.iniFile().parent_path());
        ASSERT_TRUE(ini.save(paths.iniFile()));
    }
    auto window = makeWindow();
    // The keeper is created before startUp so that it receives the options that are loaded then.
    // The changed FailCycleTime must reach the ini at close.
    SecOptionsKeeper keeper(window->notifications(), window->configuration());
    window->startUp();
    EXPECT_EQ(keeper.options().TimeAbsence, 15);
    EXPECT_TRUE(keeper.options().LockDraw);
    analysis::SecOptions changed = keeper.options();
    changed.FailCycleTime = 0.25;
    keeper.setOptions(changed);
    window->close();
    const auto written = IniFile::load(paths.iniFile());
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(analysis::loadSecOptions(written.value()), changed);
}

// The Edit menu's copies follow the selection, the bounds dialog the chart's data, and each entry
// reaches the oscilloscope's command.
TEST_F(MainWindowTest, EditMenuChartEntriesFollowTheChartAndDoTheirJob) {
    bool selection = false;
    bool data = false;
    std::vector<int> copies;
    int boundsAsked = 0;
    ShellHooks hooks;
    hooks.selectionShown = [&] {
        return selection;
    };
    hooks.copySelection = [&](int format) {
        copies.push_back(format);
    };
    hooks.chartHoldsData = [&] {
        return data;
    };
    hooks.editSelectionBounds = [&] {
        ++boundsAsked;
    };
    auto window = makeWindow({}, std::move(hooks));
    window->startUp();
    const char* copyNames[] = {"miCopyBitmap", "miCopyVector", "miCopyText"};
    QAction* bounds = window->action(QStringLiteral("miSelectionBounds"));
    // The copies and the bounds entry are checked each time refreshActionStates runs: first with
    // no selection and no data, then with both present.
    window->refreshActionStates();
    for (const char* name : copyNames)
        EXPECT_FALSE(window->action(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_FALSE(bounds->isEnabled());
    selection = data = true;
    window->refreshActionStates();
    for (const char* name : copyNames) {
        QAction* copy = window->action(QString::fromLatin1(name));
        ASSERT_TRUE(copy->isEnabled()) << name;
        copy->trigger();
    }
    // The three copy entries pass formats 0, 1 and 2 in the order of copyNames.
    EXPECT_EQ(copies, (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(bounds->isEnabled());
    bounds->trigger();
    EXPECT_EQ(boundsAsked, 1);
}

TEST_F(MainWindowTest, CorruptLayoutFileIsIgnored) {
    fs::create_directories(paths.configDir);
    // A layout with an unreadable geometry must not stop start-up, and the default oscilloscope
    // panel is still shown.
    std::ofstream(paths.layoutFile()) << "HarvikLayout 1\ngeometry=@@\nstate=\n";
    auto w = makeWindow();
    w->startUp();
    w->show();
    EXPECT_TRUE(w->panels().isShown(Panel::Oscilloscope));
}

TEST_F(MainWindowTest, RecentFilesAppearInTheMenuAndOpenThroughTheHook) {
    fs::create_directories(root / "rec");
    const std::string a = (root / "rec/a&b.hk").string(), b = (root / "rec/b.hk").string();
    std::ofstream(a) << "x";
    std::ofstream(b) << "x";
    IniFile ini;
    ini.writeInt("Main", "FileListCount", 3);
    ini.writeString("Main", "FileList0", a);
    // The second entry names a file that does not exist. It is left out, so b becomes the second
    // menu entry and a third entry stays hidden.
    ini.writeString("Main", "FileList1", (root / "rec/gone.hk").string());
    ini.writeString("Main", "FileList2", b);
    fs::create_directories(paths.configDir);
    ASSERT_TRUE(ini.save(paths.iniFile()));

    QStringList opened;
    ShellHooks hooks;
    hooks.openRecording = [&](const QString& f) {
        opened << f;
        return true;
    };
    auto w = makeWindow({}, hooks);
    w->startUp();
    QAction* first = w->action(QStringLiteral("miRecent1"));
    QAction* second = w->action(QStringLiteral("miRecent2"));
    EXPECT_TRUE(first->isVisible());
    // The menu text starts with "&1 " as a mnemonic. The '&' in the file name is doubled so that
    // it shows as a letter, and four spaces follow the path.
    EXPECT_EQ(first->text(),
              QString::fromStdString("&1 " + (root / "rec/a&&b.hk").string() + "    "));
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(w->action(QStringLiteral("miRecent3"))->isVisible());
    second->trigger();
    EXPECT_EQ(opened, QStringList{QString::fromStdString(b)});
}

TEST_F(MainWindowTest, RunNotificationsDisableAndEnableTheFileCommands) {
    ShellHooks hooks;
    hooks.openRecording = [](const QString&) {
        return true;
    };
    auto w = makeWindow({}, hooks);
    w->startUp();
    QAction* open = w->action(QStringLiteral("miOpen"));
    QAction* exit = w->action(QStringLiteral("miExit"));
    EXPECT_TRUE(open->isEnabled());
    // A run disables file opening but not exit. Progress disables the whole window until it ends.
    w->notifications().broadcast(app::Notification::RunStarted);
    EXPECT_FALSE(open->isEnabled());
    EXPECT_TRUE(exit->isEnabled());
    w->notifications().broadcast(app::Notification::RunEnded);
    EXPECT_TRUE(open->isEnabled());
    w->notifications().broadcast(app::Notification::ProgressStarted);
    EXPECT_FALSE(w->isEnabled());
    w->notifications().broadcast(app::Notification::ProgressEnded);
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(MainWindowTest, CancelledQuestionsAtCloseKeepEverythingAsItWas) {
    fs::create_directories(paths.configDir);
    ASSERT_TRUE(IniFile{}.save(paths.iniFile()));
    // The ini's time stamp proves that a cancelled close writes nothing.
    const auto before = fs::last_write_time(paths.iniFile());

    bool cancel = true;
    int stops = 0;
    ShellHooks hooks;
    hooks.askBeforeDataLost = [&] {
        return !cancel;
    };
    hooks.deviceStop = [&] {
        ++stops;
    };
    auto w = makeWindow({}, hooks);
    w->startUp();
    w->show();
    // While the data-loss question is cancelled, closing fails. The window stays shown, the ini
    // keeps its time stamp, no layout is written and the device is not stopped. Once the question
    // passes, the layout is written and the device is stopped once.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(fs::last_write_time(paths.iniFile()), before);
    EXPECT_FALSE(fs::exists(paths.layoutFile()));
    EXPECT_EQ(stops, 0);

    cancel = false;
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(fs::exists(paths.layoutFile()));
    EXPECT_EQ(stops, 1);
}

TEST_F(MainWindowTest, CommandLineOpensEveryRecordingInOrderAfterASwitchInAnyCase) {
    QStringList opened;
    ShellHooks hooks;
    hooks.openRecording = [&](const QString& f) {
        opened << f;
        // A failed open must not stop the rest, so both recordings are still passed to the hook in
        // order.
        return opened.size() != 1; // the first fails; the second is still opened
    };
    app::CommandLine cl;
    cl.debug = true;
    cl.recordings = {(root / "one.hk").string(), (root / "two.hk").string()};
    auto w = makeWindow(cl, hooks);
    w->startUp();
    EXPECT_TRUE(w->debugMode());
    EXPECT_EQ(opened, (QStringList{QString::fromStdString((root / "one.hk").string()),
                                   QString::fromStdString((root / "two.hk").string())}));
}

TEST_F(MainWindowTest, DeviceStartRunsOnceShortlyAfterTheFirstShow) {
    int starts = 0;
    ShellHooks hooks;
    hooks.deviceStart = [&](QWidget*) {
        ++starts;
    };
    auto w = makeWindow({}, hooks);
    QSignalSpy fired(w.get(), &MainWindow::deviceTimerFired);
    w->startUp();
    EXPECT_EQ(starts, 0);
    w->show();
    // The timer fires within 5 s of the first show. A later hide and show, followed by a 250 ms
    // wait, must not start the device again.
    ASSERT_TRUE(fired.wait(5000));
    w->hide();
    w->show();
    QTest::qWait(250);
    EXPECT_EQ(starts, 1);
}

TEST_F(MainWindowTest, ScreenshotIsAPaletteImageInTheScreenFolder) {
    auto w = makeWindow();
    w->startUp();
    w->show();
    w->takeScreenshot();
    const fs::path folder = paths.dataPath("Screen");
    ASSERT_TRUE(fs::is_directory(folder));
    std::vector<fs::path> files(fs::directory_iterator(folder), fs::directory_iterator{});
    ASSERT_EQ(files.size(), 1u);
    // One screenshot is saved as a PNG whose name starts with "Harvik ". It must be a palette
    // image with 1 to 256 colours.
    EXPECT_EQ(files[0].filename().string().substr(0, 7), "Harvik ");
    EXPECT_EQ(files[0].extension(), ".png");
    const QImage image(QString::fromStdString(files[0].string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(image.colorCount(), 256);
    EXPECT_GT(image.colorCount(), 0);
}

} // namespace
} // namespace harvik::gui
