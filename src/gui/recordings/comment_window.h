#pragma once
// The comment window (TfmRemark, "Комментарии"): a free window with a rich-text editor for the
// comment of the current recording, its font controls, and the loading and saving of the
// comment as an RTF or plain-text file. Closing it only hides it; the text stays.

#include "gui/recordings/comment_dialogs.h"
#include "gui/recordings/comment_settings.h"
#include "gui/recordings/comment_toolbar.h"
#include "recordings/comment_document.h"
#include "recordings/hk_views.h"
#include "util/ini_file.h"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <utility>

class QTextEdit;

namespace harvik::gui {

class CommentWindow : public QWidget {
    Q_OBJECT
public:
    // config is the application's Harvik.ini in memory; remarkFolder the default folder of
    // the file dialogs.
    CommentWindow(IniFile& config, std::filesystem::path remarkFolder, QWidget* parent = nullptr);

    // The text and its changed flag. Editing sets the flag; load, clear and a successful
    // save clear it.
    CommentDocument document() const;
    bool hasChangedText() const;
    void markSaved();

    // A recording's comment (chunk 160): the font controls and the editor's default
    // attributes from format, then the text; the flag is cleared and the window shown. The
    // placement, pinned state and transparency of format are not applied, and format's rtf is
    // not read (loadRecord reads it).
    void load(const CommentDocument& text, const CommentRecord& format);
    void loadRecord(const CommentRecord& record);
    // What a recording stores: the window's placement, pinned state and transparency, the
    // font controls, and the text as RTF.
    CommentRecord record() const;

    // New: the text is cleared without a question, and the flag with it.
    void clear();

    // Open and Save without dialogs. Open sets the open folder and the save dialog's name; a
    // ".txt" file is read as plain text in the font of the controls unless it holds RTF. Save
    // writes plain text for a ".txt" name (any letter case), else RTF, and sets the save
    // folder. Failures are shown in a box ("Ошибка чтения", "Ошибка записи") and return false.
    bool openFile(const QString& fileName);
    bool saveFile(const QString& fileName);
    // The Open and Save buttons: the dialog, then the file. False when cancelled or failed.
    bool openWithDialog();
    bool saveToFile();

    // Section Remark of Harvik.ini: read at the first show (and on notification 4 once the
    // window exists), written on notification 7 once read.
    void loadSettings();
    void saveSettings();

    // The font controls: the attributes of the selection, or what a change of them set.
    CommentFont fontControls() const;
    // The attributes of text typed with nothing selected, and of text without its own.
    const CharFormat& defaultFormat() const { return defaults_; }
    bool isPinned() const;
    void setPinned(bool pinned);
    int transparency() const;
    const CommentSettings& settings() const { return settings_; }
    QTextEdit* editor() const { return editor_; }
    const CommentToolBar& toolBar() const { return tools_; }
    void setDialogs(CommentDialogs dialogs) { dialogs_ = std::move(dialogs); }

    void setVisible(bool visible) override;

private:
    void connectControls();
    void showAttributes();
    void applyAttributes();
    void applyDefaults();
    void pickColor();
    void setFontControls(const CommentFont& font);
    void setText(const CommentDocument& text);
    CharFormat selectionFormat() const;
    CommentSettings currentSettings() const;
    void updateClipboardActions();

    IniFile& config_;
    std::filesystem::path remarkFolder_;
    CommentDialogs dialogs_;
    CommentSettings settings_;
    CharFormat defaults_;
    Rgb fontColor_;
    QString saveName_; // the save dialog's file name, without extension
    QTextEdit* editor_ = nullptr;
    CommentToolBar tools_;
    bool settingsLoaded_ = false;
    bool placed_ = false;
    // The first show came from a recording, whose comment set the font controls.
    bool fontFromRecording_ = false;
};

} // namespace harvik::gui
