/*
 * Carries out the main window's recording commands: opening a recording file, saving it whole or
 * only the selection, exporting through other formats, and a quick save under a time-stamped name.
 * Open first asks whether unsaved data and comment changes should be saved, then reads the file
 * and applies it to the shared SignalRecord. It then hands the comment to the comment module and
 * broadcasts that the data changed. Every dialog save goes through saveDialog, whose chosen filter
 * selects saveRecording (with the comment and other attachments collected first) or the exporter
 * callback. The open and save folders live in the Osc section and are read and written on the
 * oscilloscope-rank notifications.
 */
#include "gui/recordings/recording_commands.h"

#include "app/read_mode.h"
#include "app/time_stamped_name.h"
#include "gui/recordings/comment_module.h"
#include "gui/shell/main_window.h"
#include "recordings/hk_format.h"
#include "recordings/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <tuple>

namespace harvik::gui {
namespace {

constexpr const char* kTitle = "Harvik";
constexpr const char* kUntitled = "Безымянный";
constexpr const char* kReadErrorCaption = "Ошибка чтения";
constexpr const char* kWriteErrorCaption = "Ошибка записи";
constexpr int kProgressRefreshMs = 50;

// The save dialog's file types and their extensions, in the dialog's order. Vector pictures
// are SVG here.
struct SaveFilter {
    const char* text;
    const char* suffix;
};
// Filter numbers in saveDialog and saveAs are 1-based indexes into this table, and the
// static_assert ties its size to kSaveFilterCount. Without an exporter, only the first
// kSaveFilterRecording entries are offered.
constexpr SaveFilter kSaveFilters[] = {
    {"Данные о сигнале (*.hk)", "hk"},    {"Растровые рисунки (*.png)", "png"},
    {"Растровые рисунки (*.bmp)", "bmp"}, {"Векторные рисунки (*.svg)", "svg"},
    {"Текстовые файлы (*.txt)", "txt"},   {"Звуковые файлы (*.wav)", "wav"},
    {"64-бит doubles (*.dbl)", "dbl"},    {"Microsoft Excel (*.xls)", "xls"},
};
static_assert(std::size(kSaveFilters) == RecordingCommands::kSaveFilterCount);

QString qtText(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}
std::filesystem::path toPath(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

} // namespace

RecordingCommands::RecordingCommands(MainWindow& window, SignalRecord& record,
                                     CommentModule* comments, sensors::CatalogueSet* catalogues,
                                     AppPaths paths)
    : QObject(&window), window_(window), record_(record), comments_(comments),
      catalogues_(catalogues), paths_(std::move(paths)) {
    // Both folders start at the data folder until loadSettings reads the section; errors go
    // through showError_, set here to a critical message box.
    openFolder_ = saveFolder_ = paths_.dataPath("Data");
    showError_ = [this](const QString& caption, const QString& text) {
        QMessageBox::critical(&window_, caption, text);
    };
    const auto& acts = window_.recordingActions();
    connect(acts.open, &QAction::triggered, this, &RecordingCommands::open);
    connect(acts.save, &QAction::triggered, this, &RecordingCommands::save);
    connect(acts.saveSelection, &QAction::triggered, this, &RecordingCommands::saveSelection);
    connect(acts.saveFast, &QAction::triggered, this, &RecordingCommands::fastSave);
    // The folders of the open and save dialogs belong to the oscilloscope's section.
    subscription_ =
        window_.notifications().subscribe(app::rank::Oscilloscope, [this](app::Notification n) {
            if (n == app::Notification::LoadSettings)
                loadSettings();
            else if (n == app::Notification::WriteSettings)
                saveSettings();
        });
}

void RecordingCommands::loadSettings() {
    const IniFile& ini = window_.configuration();
    // resolveFolderSetting receives the data folder alongside each stored value.
    openFolder_ =
        resolveFolderSetting(ini.value("Osc", "OpenDataFileDir"), paths_.dataPath("Data"));
    saveFolder_ =
        resolveFolderSetting(ini.value("Osc", "SaveDataFileDir"), paths_.dataPath("Data"));
}

void RecordingCommands::saveSettings() {
    IniFile& ini = window_.configuration();
    ini.writeString("Osc", "OpenDataFileDir", openFolder_.string());
    ini.writeString("Osc", "SaveDataFileDir", saveFolder_.string());
}

void RecordingCommands::showError(const char* caption, const std::string& message) {
    showError_(QString::fromUtf8(caption), QString::fromStdString(message));
}

bool RecordingCommands::hasData() const {
    return record_.state() != DataSourceState::None;
}

// Returns false only when the user cancels one of the two questions. The data question comes
// first. After Yes, replacing goes on whatever save returns, even if its dialog is cancelled.
bool RecordingCommands::askBeforeReplacing() {
    const app::MainSettings& settings = window_.settings();
    if (settings.askSaveNew && record_.unsavedData()) {
        const auto answer =
            window_.ask(QStringLiteral("Сохранить в файле данные о предыдущем сигнале?"));
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes)
            save();
    }
    CommentWindow* comment = comments_ ? comments_->window() : nullptr;
    if (settings.askSaveRem && comment && comment->hasChangedText()) {
        // hasData is read before any save, so both the question's wording and the save target
        // follow whether a recording exists at that point.
        const bool intoRecording = hasData();
        const auto answer = window_.ask(
            intoRecording
                ? QStringLiteral(
                      "Сохранить изменения комментария в файле с данными о сигнале (*.hk)?")
                : QStringLiteral("Сохранить изменения комментария в текстовом файле (*.rtf)?"));
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes) {
            if (intoRecording)
                save();
            else
                comment->saveToFile();
        }
    }
    return true;
}

void RecordingCommands::open() {
    if (!askBeforeReplacing())
        return;
    const QString name =
        QFileDialog::getOpenFileName(&window_, QString(), qtText(openFolder_),
                                     QStringLiteral("Данные о сигнале (*.hk *.dat)"));
    if (name.isEmpty())
        return;
    // Only the folder is remembered here; openFile sets the save name, and only when the read
    // succeeds.
    openFolder_ = toPath(QFileInfo(name).absolutePath());
    openFile(name, false);
}

bool RecordingCommands::openFile(const QString& fileName, bool askFirst) {
    if (askFirst && !askBeforeReplacing())
        return false;
    // Read modes come from the settings. When catalogues exist, they take the recording's sensors
    // and probes, and renameIdOpt chooses between IdConflict::InsertRenamedCopy and AddToTemp for
    // a clashing ID.
    ApplyOptions apply{.modes = app::readModesOf(window_.settings().readMode)};
    if (catalogues_) {
        apply.sensorCatalogue = &catalogues_->sensors.catalogue;
        apply.probeCatalogue = &catalogues_->probes.catalogue;
        apply.conflict = window_.settings().renameIdOpt ? sensors::IdConflict::InsertRenamedCopy
                                                        : sensors::IdConflict::AddToTemp;
    }
    auto loaded = readRecording(toPath(fileName));
    // A read failure is carried into applied, so the branch below handles both kinds of failure.
    Result<RecordingAttachments> applied = loaded
                                               ? applyTo(record_, std::move(loaded.value()), apply)
                                               : Result<RecordingAttachments>(loaded.failure());
    if (!applied) {
        showError(kReadErrorCaption, applied.error());
        // A file that fails is removed from the recent files.
        window_.recentFiles().remove(fileName.toStdString());
        window_.refreshRecentFiles();
        // A true loaded here means the read succeeded but applyTo failed. A failed read never
        // reaches applyTo and leaves the record as it was.
        if (loaded) {
            // The record was cleared before the recording failed to go in.
            if (comments_)
                comments_->showRecordingComment(std::nullopt);
            window_.notifications().broadcast(app::Notification::DataReplaced);
        }
        if (!hasData())
            window_.setRecordingTitle({});
        return false;
    }
    // The attachments are kept for the next save, which writes them back with the comment
    // refreshed.
    attachments_ = std::move(applied.value());
    window_.setRecordingTitle(fileName);
    window_.recentFiles().add(fileName.toStdString());
    window_.refreshRecentFiles();
    // saveName_ becomes the name suggested by the next save dialog.
    saveName_ = QFileInfo(fileName).completeBaseName();
    if (comments_)
        comments_->showRecordingComment(attachments_.comment);
    // DataReplaced is broadcast before RecordingOpened.
    window_.notifications().broadcast(app::Notification::DataReplaced);
    window_.notifications().broadcast(app::Notification::RecordingOpened);
    return true;
}

bool RecordingCommands::save() {
    return saveDialog(Extent::Whole, kSaveFilterRecording);
}

bool RecordingCommands::saveSelection() {
    // Without a selection, this does nothing and returns false.
    return hasSelection() && saveDialog(Extent::Selection, kSaveFilterRecording);
}

bool RecordingCommands::exportChart(int filter, Extent extent) {
    if (extent == Extent::Selection && !hasSelection())
        return false;
    return saveDialog(extent, filter);
}

// kSaveFilterRecording writes a recording file, and any other filter goes to exporter_; without an
// exporter, nothing is written. A Cancelled status returns false without a message box.
bool RecordingCommands::saveAs(const QString& fileName, int filter, Extent extent) {
    if (filter == kSaveFilterRecording)
        return saveRecording(fileName, extent);
    if (!exporter_)
        return false;
    const Status written = exporter_(filter, extent, toPath(fileName));
    if (!written && written.kind() != ErrorKind::Cancelled)
        showError_(QString::fromUtf8(kWriteErrorCaption),
                   QString::fromStdString(writeFailedMessage(toPath(fileName))) +
                       QStringLiteral("\n\n") + QString::fromStdString(written.error()));
    return written.ok();
}

bool RecordingCommands::saveDialog(Extent extent, int filter) {
    if (!hasData()) {
        showError(kWriteErrorCaption, "Нет данных для сохранения.");
        return false;
    }
    // The suggested path is the save folder joined with the last opened or saved base name, or
    // with the untitled name before there is one.
    const QString suggested =
        qtText(saveFolder_ /
                  (saveName_.isEmpty() ? QString::fromUtf8(kUntitled) : saveName_).toStdString());
    QStringList filters;
    const int offered = exporter_ ? kSaveFilterCount : kSaveFilterRecording;
    for (int i = 0; i < offered; ++i)
        filters << QString::fromUtf8(kSaveFilters[i].text);
    QFileDialog dialog(&window_, QString(), suggested);
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // filter is clamped into 1..offered, so an export filter requested without an exporter falls
    // back to the first entry: filter 5 with offered 1 presets filter 1.
    const int preset = std::clamp(filter, 1, offered);
    dialog.selectNameFilter(filters[preset - 1]);
    dialog.setDefaultSuffix(QString::fromUtf8(kSaveFilters[preset - 1].suffix));
    // The default suffix follows the filter the user picks, so a name typed without an extension
    // gets that filter's extension. A text not in the list (indexOf -1) falls back to the first
    // entry.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& f) {
        dialog.setDefaultSuffix(
            QString::fromUtf8(kSaveFilters[std::max<qsizetype>(filters.indexOf(f), 0)].suffix));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString name = dialog.selectedFiles().front();
    saveFolder_ = toPath(QFileInfo(name).absolutePath());
    saveName_ = QFileInfo(name).completeBaseName();
    // The selected filter's index, not the typed extension, decides the format in saveAs. Choosing
    // the png filter and typing name.hk still goes to the exporter.
    const auto chosen = std::max<qsizetype>(filters.indexOf(dialog.selectedNameFilter()), 0);
    return saveAs(name, static_cast<int>(chosen) + 1, extent);
}

// An empty comment removes any stored comment from the attachments, and otherwise the window's
// record replaces it. Without a comment window, the attachments keep whatever the opened file
// held.
void RecordingCommands::collectComment() {
    CommentWindow* comment = comments_ ? comments_->window() : nullptr;
    if (!comment)
        return;
    if (isEmpty(comment->document()))
        attachments_.comment.reset();
    else
        attachments_.comment = comment->record();
}

bool RecordingCommands::saveRecording(const QString& fileName, Extent extent) {
    WriteOptions options;
    options.extent = extent;
    if (extent == Extent::Selection) {
        // With no selection callback, or when it reports no selection, a selection save writes
        // nothing and returns false.
        const auto selected = selection_ ? selection_() : std::nullopt;
        if (!selected)
            return false;
        std::tie(options.selectionStart, options.selectionEnd) = *selected;
    }
    collectComment();
    // collector_ runs after the comment is in, so it sees the current attachments.
    if (collector_)
        collector_(attachments_);
    std::unique_ptr<QProgressDialog> progress;
    QElapsedTimer sinceRefresh;
    if (catalogues_) {
        options.sensorCatalogue = &catalogues_->sensors.catalogue;
        options.probeCatalogue = &catalogues_->probes.catalogue;
    }
    // writeRecording calls this with its progress. Totals up to kCopyProgressThreshold never show
    // a dialog. The dialog is created at the first larger call with a 0..1000 range, so done 250
    // of 1000 shows 250. Events are processed at most every kProgressRefreshMs so that Cancel can
    // be clicked, and a cancel makes this return false.
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        if (total <= kCopyProgressThreshold)
            return true;
        if (!progress) {
            window_.notifications().broadcast(app::Notification::ProgressStarted);
            progress =
                std::make_unique<QProgressDialog>(QStringLiteral("Идет сохранение данных…"),
                                                  QStringLiteral("Отмена"), 0, 1000, &window_);
            progress->setWindowModality(Qt::ApplicationModal);
            progress->setMinimumDuration(0);
            sinceRefresh.start();
        }
        if (sinceRefresh.elapsed() >= kProgressRefreshMs) {
            progress->setValue(static_cast<int>(done * 1000 / total));
            QApplication::processEvents();
            sinceRefresh.restart();
        }
        return !progress->wasCanceled();
    };
    const Status saved = writeRecording(toPath(fileName), record_, attachments_, options);
    // ProgressEnded is broadcast only when ProgressStarted was, and only after the dialog is gone.
    if (progress) {
        progress.reset();
        window_.notifications().broadcast(app::Notification::ProgressEnded);
    }
    if (!saved) {
        if (saved.kind() == ErrorKind::Cancelled)
            return false; // cancelled in the progress dialog
        showError(kWriteErrorCaption, saved.error());
        // Only a failed whole save removes the file from the recent files.
        if (extent == Extent::Whole) {
            window_.recentFiles().remove(fileName.toStdString());
            window_.refreshRecentFiles();
        }
        // When the record holds no data after the failure, DataReplaced is broadcast.
        if (!hasData())
            window_.notifications().broadcast(app::Notification::DataReplaced);
        return false;
    }
    // A selection save changes neither the title, nor the recent files, nor the comment's changed
    // flag.
    if (extent != Extent::Whole)
        return true;
    window_.setRecordingTitle(fileName);
    window_.recentFiles().add(fileName.toStdString());
    window_.refreshRecentFiles();
    // Only a whole save clears the comment's changed flag, because the comment's text went into
    // this file.
    if (CommentWindow* comment = comments_ ? comments_->window() : nullptr)
        comment->markSaved();
    emit savedInFull();
    return true;
}

// Saves without a dialog into the data folder, under a unique name stamped with the local time and
// prefixed by kTitle. A failure to create the folder is ignored here and shows up as a write error
// instead.
bool RecordingCommands::fastSave() {
    if (!hasData())
        return false;
    const auto folder = paths_.dataPath("Data");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return saveRecording(qtText(app::uniqueTimeStampedPath(folder, kTitle, local, ".hk")));
}

} // namespace harvik::gui
