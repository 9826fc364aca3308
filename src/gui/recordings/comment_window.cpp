/*
 * Implements the comment window, a tool bar over a rich-text editor whose character attributes are
 * shown in the font controls and written back from them. Three pieces of state work together:
 * defaults_ (the attributes of typed text), fontColor_ (the colour control's value) and the
 * editor's document with its modified flag. showAttributes copies the cursor's or selection's
 * format into the controls whenever the cursor, selection or format changes. applyAttributes goes
 * the other way: it either merges a change into the selection or replaces defaults_ and reapplies
 * them through applyDefaults. Settings are read at the first show through setVisible, and a
 * recording loaded before then keeps its own font instead of the stored one.
 */
#include "gui/recordings/comment_window.h"

#include "gui/recordings/comment_attributes.h"
#include "gui/recordings/comment_document_qt.h"
#include "gui/recordings/comment_files.h"
#include "recordings/rtf_reader.h"
#include "recordings/rtf_writer.h"
#include "util/rounding.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace harvik::gui {
namespace {

const QString kReadErrorCaption = QStringLiteral("Ошибка чтения");
const QString kWriteErrorCaption = QStringLiteral("Ошибка записи");

// Ctrl+Tab types no tab character into the comment.
class CommentEditor : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    // Accepting the event before the base class sees it stops QTextEdit from inserting a tab;
    // every other key, plain Tab included, goes through unchanged.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Tab && event->modifiers().testFlag(Qt::ControlModifier)) {
            event->accept();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }
};

// Goes through toStdString, so the path gets the name's UTF-8 bytes; qtText below is its
// counterpart for showing a folder in a dialog.
std::filesystem::path toPath(const QString& fileName) {
    return std::filesystem::path(fileName.toStdString());
}

QString qtText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Sizes are kept in half points and the control shows points, so 21 half points become "10.5" and
// 20 become "10", because QString::number drops a zero fraction.
std::string sizeText(int halfPoints) {
    return QString::number(halfPoints / 2.0).toStdString();
}

// Turns a recording's stored font into control values. The whole-point size is clamped to
// kMinFontPoints..kMaxFontPoints before it becomes text, so an out-of-range stored size shows as
// the nearest limit.
CommentFont fontOf(const CommentRecord& record) {
    const int points = std::clamp(record.fontSize, kMinFontPoints, kMaxFontPoints);
    return {record.fontName, std::to_string(points), fromColorRef(record.fontColor),
            record.bold,     record.italic,          record.underline};
}

// Window opacity of 255 steps for a transparency in percent: round((100 - t) * 2.55). Worked
// out as (100 - t) * 255 / 100, whose halves are exact, so ties go to even as they should.
double opacityFor(int transparencyPercent) {
    // Multiplying by 255 in integers before dividing avoids the inexact 2.55. For 50 %, 50 * 255 /
    // 100 = 127.5 rounds to the even 128, giving an opacity of 128/255; for 0 %, the result is
    // 255/255 = 1.
    return roundEven((100 - transparencyPercent) * 255 / 100.0) / 255.0;
}

} // namespace

// The tool bar and editor are created before setFontControls, applyDefaults and connectControls
// use them. All three file-dialog folders start at remarkFolder_ until the settings are read.
CommentWindow::CommentWindow(IniFile& config, std::filesystem::path remarkFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), config_(config), remarkFolder_(std::move(remarkFolder)),
      dialogs_(standardCommentDialogs()) {
    setObjectName(QStringLiteral("fmRemark"));
    setWindowTitle(QStringLiteral("Комментарии"));
    setMinimumSize(kCommentMinWindowSize, kCommentMinWindowSize);
    resize(kCommentDefaultWidth, kCommentDefaultHeight);
    settings_.saveFolder = settings_.openFolder = settings_.imageFolder = remarkFolder_;

    tools_ = buildCommentToolBar(this);
    editor_ = new CommentEditor(this);
    editor_->setObjectName(QStringLiteral("reRemark"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolBar* row : tools_.rows)
        layout->addWidget(row);
    layout->addWidget(editor_);

    // A picture has no place in a stored comment (recordings and files keep text only), so
    // none is offered.
    tools_.insertPicture->setEnabled(false);
    // These start disabled; the editor's copyAvailable, undoAvailable and redoAvailable signals,
    // connected in connectControls, enable and disable them from then on.
    tools_.cut->setEnabled(false);
    tools_.copy->setEnabled(false);
    tools_.undo->setEnabled(false);
    tools_.redo->setEnabled(false);

    // Until the settings say otherwise: the window's font, black, no style.
    defaults_.fontName = font().family().toStdString();
    // A font given in pixels has no point size (pointSizeF is -1), and then the default half
    // points are left as they were. Otherwise 9 pt becomes 18 half points, passed through
    // clampHalfPoints.
    if (font().pointSizeF() > 0)
        defaults_.halfPoints =
            clampHalfPoints(static_cast<int>(roundEvenToInt(font().pointSizeF() * 2.0)));
    // The controls get the defaults before applyDefaults, so fontControls and defaults_ start out
    // describing the same font.
    setFontControls({defaults_.fontName, sizeText(defaults_.halfPoints), {}, false, false, false});
    applyDefaults();
    connectControls();
    // Paste is enabled from the clipboard's current content; after that it follows the clipboard's
    // dataChanged signal.
    updateClipboardActions();
}

// Wires the tool bar to the window and editor, and the editor back to the tool bar. It is called
// once from the constructor; a second call would connect every signal twice.
void CommentWindow::connectControls() {
    const CommentToolBar& t = tools_;
    connect(t.newText, &QAction::triggered, this, &CommentWindow::clear);
    connect(t.open, &QAction::triggered, this, [this] { openWithDialog(); });
    connect(t.save, &QAction::triggered, this, [this] { saveToFile(); });
    connect(t.cut, &QAction::triggered, editor_, &QTextEdit::cut);
    connect(t.copy, &QAction::triggered, editor_, &QTextEdit::copy);
    connect(t.paste, &QAction::triggered, editor_, &QTextEdit::paste);
    connect(t.undo, &QAction::triggered, editor_, &QTextEdit::undo);
    connect(t.redo, &QAction::triggered, editor_, &QTextEdit::redo);
    // Each style button applies all of the controls together through applyAttributes, not only its
    // own attribute.
    for (QAction* style : {t.bold, t.italic, t.underline})
        connect(style, &QAction::triggered, this, &CommentWindow::applyAttributes);
    // triggered carries the new checked state, so the pinned button passes it straight to
    // setPinned.
    connect(t.pinned, &QAction::triggered, this, &CommentWindow::setPinned);
    // Only the user's choices apply the controls: setting them from the text emits none of
    // these signals.
    for (QComboBox* combo : {t.fontName, t.fontSize}) {
        // textActivated fires on a choice from the list, and the line edit's returnPressed covers
        // a name or size that was typed in.
        connect(combo, &QComboBox::textActivated, this, &CommentWindow::applyAttributes);
        connect(combo->lineEdit(), &QLineEdit::returnPressed, this,
                &CommentWindow::applyAttributes);
    }
    connect(t.fontColor, &QToolButton::clicked, this, &CommentWindow::pickColor);
    // Every change of the spin box sets the opacity, whether it comes from the user or from
    // setValue in loadSettings.
    connect(t.transparency, &QSpinBox::valueChanged, this,
            [this](int percent) { setWindowOpacity(opacityFor(percent)); });

    // One cursor move may fire several of these signals; each call of showAttributes only refills
    // the controls from the current state, so the repeats are harmless.
    connect(editor_, &QTextEdit::cursorPositionChanged, this, &CommentWindow::showAttributes);
    connect(editor_, &QTextEdit::selectionChanged, this, &CommentWindow::showAttributes);
    connect(editor_, &QTextEdit::currentCharFormatChanged, this, &CommentWindow::showAttributes);
    connect(editor_, &QTextEdit::copyAvailable, t.cut, &QAction::setEnabled);
    connect(editor_, &QTextEdit::copyAvailable, t.copy, &QAction::setEnabled);
    connect(editor_, &QTextEdit::undoAvailable, t.undo, &QAction::setEnabled);
    connect(editor_, &QTextEdit::redoAvailable, t.redo, &QAction::setEnabled);
    // With no clipboard object, paste keeps the state that the constructor set.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &CommentWindow::updateClipboardActions);
}

void CommentWindow::updateClipboardActions() {
    tools_.paste->setEnabled(editor_->canPaste());
}

// Built afresh from the editor's document on each call, with defaults_ passed along; both record
// and saveFile go through it.
CommentDocument CommentWindow::document() const {
    return toCommentDocument(*editor_->document(), defaults_);
}

bool CommentWindow::hasChangedText() const {
    return editor_->document()->isModified();
}

void CommentWindow::markSaved() {
    editor_->document()->setModified(false);
}

// Clearing the undo stacks makes the loaded text the oldest undo state, so undo cannot bring back
// the previous comment. The flag is cleared after filling the document, and showAttributes then
// refreshes the controls for the cursor at the start.
void CommentWindow::setText(const CommentDocument& text) {
    fillTextDocument(*editor_->document(), text);
    editor_->document()->clearUndoRedoStacks();
    editor_->moveCursor(QTextCursor::Start);
    markSaved();
    showAttributes();
}

// applyDefaults after clearing gives the empty editor's cursor the current defaults, so typing
// starts in the font that was last applied.
void CommentWindow::clear() {
    editor_->clear();
    applyDefaults();
    markSaved();
}

// Before the first settings load, this marks the font as the recording's, so that loadSettings
// keeps it. Controls and defaults are set before setText. show then runs setVisible, which calls
// loadSettings the first time.
void CommentWindow::load(const CommentDocument& text, const CommentRecord& format) {
    if (!settingsLoaded_)
        fontFromRecording_ = true;
    const CommentFont font = fontOf(format);
    setFontControls(font);
    defaults_ = requestedFormat(font, defaults_);
    applyDefaults();
    setText(text);
    show();
}

void CommentWindow::loadRecord(const CommentRecord& record) {
    // The recording's font, merged over the current defaults, is handed to readCommentText with
    // the RTF; load then applies the same font to the controls and defaults.
    const CharFormat plainText = requestedFormat(fontOf(record), defaults_);
    load(readCommentText(record.rtf, plainText), record);
}

CommentRecord CommentWindow::record() const {
    const CommentFont font = fontControls();
    const CharFormat chosen = requestedFormat(font, defaults_);
    CommentRecord r;
    r.left = pos().x();
    r.top = pos().y();
    r.width = width();
    r.height = height();
    r.fontName = chosen.fontName;
    // halfPoints / 2 truncates, so 21 half points (10.5 pt) are stored as 10. The result is
    // clamped to the same range that fontOf applies on reading. The name and size come from
    // requestedFormat, while the colour and styles come straight from the controls.
    r.fontSize = std::clamp(chosen.halfPoints / 2, kMinFontPoints, kMaxFontPoints);
    r.fontColor = toColorRef(font.color);
    r.bold = font.bold;
    r.italic = font.italic;
    r.underline = font.underline;
    r.pinned = isPinned();
    r.transparency = transparency();
    r.rtf = writeRtf(document());
    return r;
}

// The folder and save name are updated before reading, so they change even when the read fails.
bool CommentWindow::openFile(const QString& fileName) {
    const std::filesystem::path file = toPath(fileName);
    settings_.openFolder = file.parent_path();
    saveName_ = QFileInfo(fileName).completeBaseName();
    // For a plain-text name, the controls' font first becomes the defaults, because defaults_ is
    // what readCommentFile receives.
    if (isPlainTextName(file)) {
        defaults_ = requestedFormat(fontControls(), defaults_);
        applyDefaults();
    }
    const auto text = readCommentFile(file, defaults_);
    if (!text) {
        dialogs_.showError(this, kReadErrorCaption, QString::fromStdString(text.error()));
        return false;
    }
    setText(*text);
    return true;
}

bool CommentWindow::saveFile(const QString& fileName) {
    const std::filesystem::path file = toPath(fileName);
    settings_.saveFolder = file.parent_path();
    saveName_ = QFileInfo(fileName).completeBaseName();
    // The save folder and name were taken before writing, so a failed write still moves the next
    // dialog there; only a successful write clears the changed flag.
    const auto status = writeCommentFile(file, document());
    if (!status) {
        dialogs_.showError(this, kWriteErrorCaption, QString::fromStdString(status.error()));
        return false;
    }
    markSaved();
    return true;
}

bool CommentWindow::openWithDialog() {
    const QString fileName = dialogs_.openFileName(this, qtText(settings_.openFolder));
    // An empty name means the dialog was cancelled, and openFile is not reached.
    return !fileName.isEmpty() && openFile(fileName);
}

bool CommentWindow::saveToFile() {
    const QString fileName =
        dialogs_.saveFileName(this, qtText(settings_.saveFolder), saveName_);
    return !fileName.isEmpty() && saveFile(fileName);
}

CommentFont CommentWindow::fontControls() const {
    return {tools_.fontName->currentText().toStdString(),
            tools_.fontSize->currentText().toStdString(),
            fontColor_,
            tools_.bold->isChecked(),
            tools_.italic->isChecked(),
            tools_.underline->isChecked()};
}

void CommentWindow::setFontControls(const CommentFont& font) {
    tools_.fontName->setEditText(QString::fromStdString(font.name));
    tools_.fontSize->setEditText(QString::fromStdString(font.size));
    fontColor_ = font.color;
    showColorOnButton(tools_.fontColor, toQColor(fontColor_));
    tools_.bold->setChecked(font.bold);
    tools_.italic->setChecked(font.italic);
    tools_.underline->setChecked(font.underline);
}

CharFormat CommentWindow::selectionFormat() const {
    // The attributes of the first selected character.
    QTextCursor first(editor_->document());
    // A QTextCursor's charFormat is that of the character before its position, so selectionStart +
    // 1 reads the first selected character. For a selection starting at 4, the format is read at
    // position 5, which belongs to character 4.
    first.setPosition(editor_->textCursor().selectionStart() + 1);
    return fromQtCharFormat(first.charFormat(), defaults_);
}

void CommentWindow::showAttributes() {
    // With a selection, the controls show its first character; with none, they show the format
    // that text typed now would get. defaults_ goes into fromQtCharFormat in both cases.
    const CharFormat shown = editor_->textCursor().hasSelection()
                                 ? selectionFormat()
                                 : fromQtCharFormat(editor_->currentCharFormat(), defaults_);
    setFontControls({shown.fontName, sizeText(shown.halfPoints), shown.color, shown.bold,
                     shown.italic, shown.underline});
}

// target is the format being changed: the first selected character, or defaults_ when nothing is
// selected. Merging the change leaves alone every property it lacks on every selected character,
// so turning on bold over mixed fonts keeps the fonts mixed. An empty change is not merged at all.
// Focus then returns to the editor.
void CommentWindow::applyAttributes() {
    const bool selected = editor_->textCursor().hasSelection();
    const CharFormat target = selected ? selectionFormat() : defaults_;
    const CharFormat wanted = requestedFormat(fontControls(), target);
    if (selected) {
        const QTextCharFormat change = changedProperties(target, wanted);
        if (!change.properties().isEmpty())
            editor_->mergeCurrentCharFormat(change);
    } else {
        defaults_ = wanted;
        applyDefaults();
    }
    showAttributes();
    editor_->setFocus();
}

// Sets the defaults in three places: the document's default font, the palette's text colour, and
// the current char format for text typed next.
void CommentWindow::applyDefaults() {
    editor_->document()->setDefaultFont(toQFont(defaults_));
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Text, toQColor(defaults_.color));
    editor_->setPalette(palette);
    // Text typed from here on takes them too; a selection keeps its own.
    if (!editor_->textCursor().hasSelection())
        editor_->setCurrentCharFormat(toQtCharFormat(defaults_));
}

// A cancelled dialog changes nothing. A chosen colour goes into fontColor_ before applyAttributes,
// which reads it back through fontControls.
void CommentWindow::pickColor() {
    const auto chosen = dialogs_.pickColor(this, toQColor(fontColor_));
    if (!chosen)
        return;
    fontColor_ = toRgb(*chosen);
    showColorOnButton(tools_.fontColor, *chosen);
    applyAttributes();
}

bool CommentWindow::isPinned() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void CommentWindow::setPinned(bool pinned) {
    // The button is set first, so it matches even when the flags are already right and the method
    // returns early.
    tools_.pinned->setChecked(pinned);
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, pinned);
    if (flags == windowFlags())
        return;
    // Through setWindowFlags the window would be hidden and shown again; telling the window
    // system directly neither moves, resizes nor activates it.
    overrideWindowFlags(flags);
    // windowHandle is null until the native window exists; the flags stored by overrideWindowFlags
    // then apply when the native window is created.
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
}

int CommentWindow::transparency() const {
    return tools_.transparency->value();
}

// Starts from settings_, so the folders carry over. The position stays empty until loadSettings
// has placed the window, so a window that was never placed saves no position.
CommentSettings CommentWindow::currentSettings() const {
    CommentSettings s = settings_;
    s.left = placed_ ? std::optional(pos().x()) : std::nullopt;
    s.top = placed_ ? std::optional(pos().y()) : std::nullopt;
    s.width = width();
    s.height = height();
    s.font = fontControls();
    s.pinned = isPinned();
    s.transparency = transparency();
    return s;
}

void CommentWindow::loadSettings() {
    // readFont is false when a recording has already set the font; the stored font is then
    // skipped. Without a primary screen, the window is not moved and placed_ stays false.
    const bool readFont = !fontFromRecording_;
    settings_ = CommentSettings::load(config_, remarkFolder_, currentSettings(), readFont);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect placement = placeCommentWindow(settings_, screen->geometry());
        move(placement.topLeft());
        resize(placement.size());
        placed_ = true;
    }
    if (readFont) {
        setFontControls(settings_.font);
        defaults_ = requestedFormat(settings_.font, defaults_);
        applyDefaults();
    }
    // These run whether or not the font was read; a changed spin-box value sets the opacity
    // through the connection made in connectControls.
    setPinned(settings_.pinned);
    tools_.transparency->setValue(settings_.transparency);
    // Both flags are settled here, so a later recording no longer marks the font as its own, and
    // saveSettings starts writing.
    settingsLoaded_ = true;
    fontFromRecording_ = false;
}

void CommentWindow::saveSettings() {
    // Nothing is written before the section has been read, so the window's initial defaults never
    // overwrite the stored settings.
    if (settingsLoaded_)
        currentSettings().save(config_);
}

void CommentWindow::setVisible(bool visible) {
    // Settings are loaded before the base class shows the window, so placement and pinned state
    // are in place at the first display; hiding never loads them.
    if (visible && !settingsLoaded_)
        loadSettings();
    QWidget::setVisible(visible);
}

} // namespace harvik::gui
