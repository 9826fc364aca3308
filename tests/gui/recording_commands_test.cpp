/*
 * Drives RecordingCommands against a real MainWindow, with fresh temporary application paths for
 * each test. Each test opens, saves or exports an oscilloscope recording, then checks the window
 * title, the recent-file list, the record's state and the Data folder. The fixture replaces the
 * window's question box and the commands' error box with lambdas. A test sets answer before a call
 * and afterwards reads questions and errors, which collect each prompt and each caption-plus-text
 * error in order. SetUp writes sweep.hk before every test, and TearDown destroys the commands
 * before the window they were built on.
 */
#include "../recordings/hk_test_files.h"
#include "gui/recordings/comment_module.h"
#include "gui/recordings/recording_commands.h"
#include "gui/shell/main_window.h"

#include "support/files.h"
#include "support/temp_app_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace harvik::gui {
namespace {

namespace fs = std::filesystem;

class RecordingCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>(paths, app::CommandLine{}, ShellHooks{});
        // Every question the window would show is recorded and answered with whatever answer holds
        // at that moment (No by default), so no modal box blocks a test.
        window->setQuestionAsker([this](const QString& text) {
            questions << text;
            return answer;
        });
        // Built with both pointer arguments null, so no comment module is attached; the
        // comment-window test builds its own instance that is given a CommentModule.
        commands = std::make_unique<RecordingCommands>(*window, record, nullptr, nullptr, paths);
        // Errors are joined as "caption: text", so a test can match on the caption prefix alone.
        commands->setErrorShower([this](const QString& caption, const QString& text) {
            errors << caption + ": " + text;
        });
        // startUp runs only after both hooks are installed, so anything it asks or reports is
        // already captured.
        window->startUp();

        // Every test starts with this valid sweep recording on disk under the temporary root.
        recording = root / "sweep.hk";
        test::writeBytes(recording, harvik::testing::oscilloscopeFile());
    }
    void TearDown() override {
        // The commands go first because they were constructed on *window.
        commands.reset();
        window.reset();
    }

    // Must stay declared before root and paths, which are references into it: members are
    // initialised in declaration order.
    test::TempAppPaths temp;
    const test::TempDir& root = temp.root;
    const AppPaths& paths = temp.paths;
    fs::path recording;
    // The record the commands load into and save from; tests read its state, sweep header and
    // unsaved flag directly.
    SignalRecord record;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<RecordingCommands> commands;
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList questions;
    QStringList errors;
};

// Two fast saves in a row must produce two distinct readable .hk files in Data and leave the
// record marked as saved.
TEST_F(RecordingCommandsTest, OpenedRecordingBecomesCurrentAndFastSavesNeverShareAName) {
    ASSERT_TRUE(commands->openFile(QString::fromStdString(recording.string()), true));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(record.state(), DataSourceState::Sweep);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Harvik - sweep.hk"));
    // Guards front() against an empty list.
    ASSERT_FALSE(window->recentFiles().names().empty());
    EXPECT_EQ(window->recentFiles().names().front(), recording.string());

    ASSERT_TRUE(commands->fastSave());
    ASSERT_TRUE(commands->fastSave());
    // Counting every entry in Data shows that the second fast save did not overwrite the first.
    std::vector<fs::path> saved(fs::directory_iterator(paths.dataPath("Data")),
                                fs::directory_iterator{});
    ASSERT_EQ(saved.size(), 2u);
    for (const auto& file : saved) {
        EXPECT_EQ(file.extension(), ".hk");
        EXPECT_TRUE(readRecording(file)) << file;
    }
    EXPECT_FALSE(record.unsavedData());
}

TEST_F(RecordingCommandsTest, FailedOpenShowsTheReadErrorKeepsTheDataAndDropsTheRecentEntry) {
    ASSERT_TRUE(commands->openFile(QString::fromStdString(recording.string()), false));
    // gone.hk is never written, so reading it fails.
    const std::string missing = (root / "gone.hk").string();
    // Added by hand so the test can show that a failed open removes the entry.
    window->recentFiles().add(missing);

    EXPECT_FALSE(commands->openFile(QString::fromStdString(missing), false));
    ASSERT_EQ(errors.size(), 1);
    // Only the read-error caption is matched, not the message that follows it.
    EXPECT_TRUE(errors.front().startsWith(QStringLiteral("Ошибка чтения: ")));
    EXPECT_EQ(std::count(window->recentFiles().names().begin(), window->recentFiles().names().end(),
                         missing),
              0);
    // The sweep loaded first is kept, so a failed read does not clear the record.
    EXPECT_EQ(record.state(), DataSourceState::Sweep);
}

TEST_F(RecordingCommandsTest, FailedOpenWithNothingShownTitlesTheWindowUntitled) {
    // Writes a file that exists but does not parse as a recording.
    std::ofstream(root / "bad.hk") << "HARVIK\r\ngarbage";
    EXPECT_FALSE(commands->openFile(QString::fromStdString((root / "bad.hk").string()), false));
    // With nothing loaded before, the title falls back to the untitled form and the record stays
    // in state None.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Harvik - Безымянный"));
    EXPECT_EQ(record.state(), DataSourceState::None);
}

// The comment window shows the comment of the recording opened last: one without a comment
// leaves it empty instead of beside the earlier recording's text.
TEST_F(RecordingCommandsTest, ARecordingWithoutCommentClearsTheCommentWindow) {
    // A real comment module storing under the Remark data folder, handed to a second
    // RecordingCommands below.
    CommentModule comments(window->notifications(), window->configuration(),
                           paths.dataPath("Remark"));
    RecordingCommands withComments(*window, record, &comments, nullptr, paths);
    ASSERT_TRUE(withComments.openFile(QString::fromStdString(recording.string()), false));
    ASSERT_NE(comments.window(), nullptr);
    // sweep.hk carries a comment, so the window opens with text in it.
    EXPECT_FALSE(isEmpty(comments.window()->document()));

    const fs::path plain = root / "plain.hk";
    // Writes the loaded record back out with an empty comment argument, giving a recording without
    // a comment.
    ASSERT_TRUE(writeRecording(plain, record, {}));
    ASSERT_TRUE(withComments.openFile(QString::fromStdString(plain.string()), false));
    EXPECT_TRUE(isEmpty(comments.window()->document()));
    // Clearing the window does not flag its text as changed.
    EXPECT_FALSE(comments.window()->hasChangedText());
}

TEST_F(RecordingCommandsTest, UnsavedDataAreOnlyReplacedWhenTheUserAgrees) {
    // The setting takes effect through the LoadSettings broadcast that follows.
    window->configuration().writeBool("Misc", "AskSaveNew", true);
    window->notifications().broadcast(app::Notification::LoadSettings);
    ASSERT_TRUE(commands->openFile(QString::fromStdString(recording.string()), true));
    EXPECT_TRUE(questions.isEmpty()); // nothing unsaved yet
    // Marks the loaded data as unsaved directly, without editing anything.
    record.setUnsavedData(true);

    // Cancel aborts the open and keeps the unsaved flag; No, below, discards the data and opens
    // the file.
    answer = QMessageBox::Cancel;
    EXPECT_FALSE(commands->openFile(QString::fromStdString(recording.string()), true));
    EXPECT_EQ(questions,
              QStringList{QStringLiteral("Сохранить в файле данные о предыдущем сигнале?")});
    EXPECT_TRUE(record.unsavedData());

    answer = QMessageBox::No;
    EXPECT_TRUE(commands->openFile(QString::fromStdString(recording.string()), true));
    EXPECT_FALSE(record.unsavedData());
}

TEST_F(RecordingCommandsTest, SavedSelectionHoldsThePartAndLeavesTheCurrentRecordingAlone) {
    const QString source = QString::fromStdString(recording.string());
    ASSERT_TRUE(commands->openFile(source, false));
    // Length of the whole sweep, for comparison with the saved part.
    const std::uint32_t wholeLength = record.sweep()->header.Length;
    const auto recent = window->recentFiles().names();

    const fs::path part = root / "part.hk";
    // With no selection source set, hasSelection is false, so a selection save fails without
    // creating the file.
    EXPECT_FALSE(commands->saveRecording(QString::fromStdString(part.string()), Extent::Selection))
        << "no selection, nothing saved";
    EXPECT_FALSE(fs::exists(part));

    // Selects the middle half, 0.25 to 0.75, so the saved length is halved: a Length of 1000 would
    // give 500, with integer division.
    commands->setSelectionSource([] { return std::pair{0.25, 0.75}; });
    EXPECT_TRUE(commands->hasSelection());
    ASSERT_TRUE(commands->saveRecording(QString::fromStdString(part.string()), Extent::Selection));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    auto saved = readRecording(part);
    ASSERT_TRUE(saved) << saved.error();
    ASSERT_TRUE(saved->sweep);
    EXPECT_EQ(saved->sweep->header.Length, wholeLength / 2);
    // Saving a part does not retarget the record, the title or the recent list to part.hk.
    EXPECT_EQ(record.sourceFile(), recording);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Harvik - sweep.hk"));
    EXPECT_EQ(window->recentFiles().names(), recent);
}

TEST_F(RecordingCommandsTest, OtherFileTypesGoToTheChartExporterAndItsFailureIsShown) {
    ASSERT_TRUE(commands->openFile(QString::fromStdString(recording.string()), false));
    std::vector<std::pair<int, Extent>> calls;
    // A default-constructed Status counts as success, as the first saveAs shows.
    Status result;
    // Records each filter and extent passed on and returns whatever result holds at call time.
    commands->setChartExporter([&](int filter, Extent extent, const fs::path& file) {
        calls.emplace_back(filter, extent);
        EXPECT_EQ(file, root / "chart.txt");
        return result;
    });
    const QString name = QString::fromStdString((root / "chart.txt").string());
    EXPECT_TRUE(commands->saveAs(name, RecordingCommands::kSaveFilterText, Extent::VisibleWindow));
    // The lambda captures result by reference, so the second export sees this failure.
    result = Error::file("disk full");
    EXPECT_FALSE(commands->saveAs(name, RecordingCommands::kSaveFilterText, Extent::Whole));
    EXPECT_EQ(calls, (std::vector<std::pair<int, Extent>>{
                         {RecordingCommands::kSaveFilterText, Extent::VisibleWindow},
                         {RecordingCommands::kSaveFilterText, Extent::Whole}}));
    ASSERT_EQ(errors.size(), 1);
    // The write-error box names the target file after its fixed message.
    EXPECT_TRUE(errors.front().startsWith(
        QStringLiteral("Ошибка записи: Не удалось произвести запись данных в выбранный файл:\n") +
        name))
        << errors.front().toStdString();
    // A text export leaves the title on sweep.hk.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Harvik - sweep.hk"));
}

TEST_F(RecordingCommandsTest, ACancelledExportShowsNoErrorBox) {
    ASSERT_TRUE(commands->openFile(QString::fromStdString(recording.string()), false));
    commands->setChartExporter(
        [](int, Extent, const fs::path&) -> Status { return Error::cancelled(); });
    const QString name = QString::fromStdString((root / "chart.txt").string());
    EXPECT_FALSE(commands->saveAs(name, RecordingCommands::kSaveFilterText, Extent::Whole));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(RecordingCommandsTest, SaveWithoutDataSaysSoWithoutADialog) {
    // With nothing loaded, save reports the no-data error instead of opening a file dialog, and
    // fastSave fails as well.
    EXPECT_FALSE(commands->save());
    EXPECT_EQ(errors, QStringList{QStringLiteral("Ошибка записи: Нет данных для сохранения.")});
    EXPECT_FALSE(commands->fastSave());
}

// The dialogs' folders reach Harvik.ini at exit, beside another listener of the same rank (the
// oscilloscope window registers there too).
TEST_F(RecordingCommandsTest, TheDialogFoldersAreWrittenAtExitBesideTheOscilloscope) {
    int oscilloscopeWrites = 0;
    // Counts the WriteSettings notifications that reach this second listener at the oscilloscope
    // rank.
    const app::Subscription oscilloscope =
        window->notifications().subscribe(app::rank::Oscilloscope, [&](app::Notification n) {
            oscilloscopeWrites += n == app::Notification::WriteSettings;
        });
    // Closing broadcasts WriteSettings; the ini file is then reloaded from disk to see what was
    // written.
    window->close();
    EXPECT_EQ(oscilloscopeWrites, 1);
    auto written = IniFile::load(paths.iniFile());
    ASSERT_TRUE(written.ok());
    // Both dialog folder keys must land in the Osc section.
    for (const char* key : {"OpenDataFileDir", "SaveDataFileDir"})
        EXPECT_TRUE(written.value().hasKey("Osc", key)) << key;
}

} // namespace
} // namespace harvik::gui
