#pragma once
// The file commands of the current recording: Open, Open file (recent list, command line),
// Save, Save selection, Save visible window, Fast save, with the questions before data are
// replaced and the messages of failures.

#include "app/notifications.h"
#include "recordings/hk_recording.h"
#include "recordings/signal_record.h"
#include "sensors/catalogue_set.h"
#include "util/app_paths.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace harvik::gui {

class CommentModule;
class MainWindow;

class RecordingCommands : public QObject {
    Q_OBJECT
public:
    // All references must outlive the commands. comments and catalogues may be null; the
    // catalogues take a recording's sensor definitions when it is opened and give the
    // definitions of the recorded channels when it is saved.
    RecordingCommands(MainWindow& window, SignalRecord& record, CommentModule* comments,
                      sensors::CatalogueSet* catalogues, AppPaths paths);

    // The questions before the current data are replaced; false when the user cancelled.
    bool askBeforeReplacing();
    // Open: the questions, the open dialog, then the file.
    void open();
    // Open file: reads the recording and makes it current; the questions are asked first
    // when askFirst is set. True on success.
    bool openFile(const QString& fileName, bool askFirst);
    // Save: the save dialog for the whole recording. True when the data were saved.
    bool save();
    // The save dialog for the selected part (needs a selection).
    bool saveSelection();
    // The save dialog preset to a file type (kSaveFilter...) for the chart's export command.
    bool exportChart(int filter, Extent extent);
    // What the save dialog does with the chosen name and filter: a recording for
    // kSaveFilterRecording, the chart exported for the others.
    bool saveAs(const QString& fileName, int filter, Extent extent);
    // Saves the recording, or the part `extent` names, under fileName, with the progress
    // dialog for long copies. Only a whole save changes the title and the recent list.
    bool saveRecording(const QString& fileName, Extent extent = Extent::Whole);
    // Fast save: a new name in Data/ made from the time.
    bool fastSave();

    const RecordingAttachments& attachments() const { return attachments_; }

    // The save dialog's file types, numbered from 1 as the dialog lists them.
    static constexpr int kSaveFilterRecording = 1;
    static constexpr int kSaveFilterPng = 2;
    static constexpr int kSaveFilterVector = 4;
    static constexpr int kSaveFilterText = 5;
    static constexpr int kSaveFilterCount = 8;
    // Writes the chart (filters 2-8) over the extent; the failure's text when it could not.
    using ChartExporter =
        std::function<Status(int filter, Extent extent, const std::filesystem::path& file)>;
    void setChartExporter(ChartExporter exporter) { exporter_ = std::move(exporter); }

    // The chart's selection as fractions of the whole recording; nothing without a selection.
    using SelectionSource = std::function<std::optional<std::pair<double, double>>()>;
    void setSelectionSource(SelectionSource source) { selection_ = std::move(source); }
    bool hasSelection() const { return selection_ && selection_().has_value(); }

    // Windows that keep parts of a recording (the oscilloscope's ruler) put them into the
    // attachments before each save.
    using AttachmentsCollector = std::function<void(RecordingAttachments&)>;
    void setAttachmentsCollector(AttachmentsCollector collector) {
        collector_ = std::move(collector);
    }

    // Shows a failure (caption, text); a message box unless replaced (tests).
    using ErrorShower = std::function<void(const QString& caption, const QString& text)>;
    void setErrorShower(ErrorShower shower) { showError_ = std::move(shower); }

signals:
    // The whole recording was saved (the saved file is the record's source now).
    void savedInFull();

private:
    bool hasData() const;
    bool saveDialog(Extent extent, int filter);
    void showError(const char* caption, const std::string& message);
    void collectComment();
    void loadSettings();
    void saveSettings();

    MainWindow& window_;
    SignalRecord& record_;
    CommentModule* comments_;
    sensors::CatalogueSet* catalogues_;
    AppPaths paths_;
    RecordingAttachments attachments_;
    std::filesystem::path openFolder_;
    std::filesystem::path saveFolder_;
    QString saveName_; // the save dialog's file name
    ErrorShower showError_;
    SelectionSource selection_;
    ChartExporter exporter_;
    AttachmentsCollector collector_;
    app::Subscription subscription_; // last: ends before the members its listener uses
};

} // namespace harvik::gui
