/*
 * Tests the comment (remark) editor at several layers: converting a comment between the editor's
 * text document and its own model, the rules that decide which character attributes a toolbar
 * change applies, and the window itself. The window tests cover the toolbar, selection, file,
 * settings, recording and module behaviour. The fixture builds each window with dialog callbacks
 * that return whatever file name or colour a test chose and that log every folder, base name and
 * error. This lets open, save, colour and error paths run without real dialogs. Most window tests
 * load sampleComment() first, so the cursor positions they use are counted in that text.
 */
#include "gui/recordings/comment_attributes.h"
#include "gui/recordings/comment_document_qt.h"
#include "gui/recordings/comment_module.h"
#include "gui/recordings/comment_settings.h"
#include "gui/recordings/comment_window.h"
#include "gui/shell/main_window.h"
#include "recordings/rtf_reader.h"
#include "recordings/rtf_writer.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

namespace harvik::gui {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// Builds a CharFormat in field order. halfPoints is twice the point size, so 24 means 12 pt. The
// default Rgb{} is the colour the record test writes as colour 0.
CharFormat format(std::string name, int halfPoints, Rgb color = {}, bool bold = false,
                  bool italic = false, bool underline = false) {
    return {std::move(name), halfPoints, color, bold, italic, underline};
}

// Shared colours, so a format read back can be compared with the one written.
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 200};

// Three paragraphs with every attribute, Cyrillic text, a line break and a tab, an empty
// paragraph and all four alignments.
CommentDocument sampleComment() {
    CommentBuilder b;
    b.appendText("Обороты ", format("Arial", 24));
    b.appendText("холостого хода", format("Times New Roman", 28, kRed, true, true));
    b.endParagraph(Alignment::Left);
    b.appendText("первая строка\nвторая\tстрока", format("Verdana", 21, kBlue, false, false, true));
    b.endParagraph(Alignment::Center);
    // A paragraph ended with no text still counts, which gives the comment four paragraphs and the
    // document four blocks.
    b.endParagraph(Alignment::Right);
    b.appendText("Итог", format("Tahoma", 72, {10, 20, 30}, true));
    b.endParagraph(Alignment::Justify);
    return b.finish();
}

// --- QTextDocument <-> comment -----------------------------------------------------------

TEST(CommentDocumentQt, RoundTripKeepsFormatsCyrillicLineBreaksAndAlignment) {
    const CommentDocument comment = sampleComment();
    QTextDocument doc;
    fillTextDocument(doc, comment);

    // The empty third paragraph must survive as a block of its own; otherwise the count would be
    // 3.
    ASSERT_EQ(doc.blockCount(), 4);
    const QTextBlock second = doc.findBlockByNumber(1);
    // A '\n' inside a run becomes Qt's LineSeparator rather than a new block, so the second
    // paragraph stays one block and keeps a single alignment.
    EXPECT_EQ(second.text(), QStringLiteral("первая строка") + QChar(QChar::LineSeparator) +
                                 QStringLiteral("вторая\tстрока"));
    EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Every run in sampleComment sets all of its properties, so the "Base" format fills in nothing
    // and the round trip must give back the exact original.
    EXPECT_EQ(toCommentDocument(doc, format("Base", 20)), comment);
}

TEST(CommentDocumentQt, PropertiesTheTextDoesNotSetComeFromTheBase) {
    QTextDocument doc;
    // setPlainText leaves the text without character properties of its own, so the font, size,
    // colour and styles read back must all come from the base.
    doc.setPlainText(QStringLiteral("простой текст"));
    const CharFormat base = format("Courier New", 18, kBlue, false, true, false);
    const CommentDocument comment = toCommentDocument(doc, base);
    ASSERT_EQ(comment.paragraphs.size(), 1u);
    ASSERT_EQ(comment.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(comment.paragraphs[0].runs[0].format, base);
    EXPECT_EQ(comment.paragraphs[0].alignment, Alignment::Left);

    // A run without a font name shows the default font and comes back with the base's name.
    CommentBuilder b;
    // An empty font name: the run is shown in the default font, yet the size 30 and the red colour
    // are the run's own and must be kept.
    b.appendText("x", format("", 30, kRed));
    b.endParagraph(Alignment::Left);
    fillTextDocument(doc, b.finish());
    EXPECT_EQ(toCommentDocument(doc, base).paragraphs[0].runs[0].format,
              format("Courier New", 30, kRed));
}

TEST(CommentDocumentQt, PicturesAreLeftOut) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    // An image sits between two text runs. Only the text is converted, and toPlainText ends the
    // one paragraph with "\n".
    cursor.insertText(QStringLiteral("до"), toQtCharFormat(format("Arial", 20)));
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")),
                    QImage(4, 4, QImage::Format_RGB32));
    cursor.insertImage(QStringLiteral("pic"));
    cursor.insertText(QStringLiteral("после"), toQtCharFormat(format("Arial", 20)));
    const CommentDocument comment = toCommentDocument(doc, format("Arial", 20));
    EXPECT_EQ(toPlainText(comment), "допосле\n");
}

TEST(CommentSettingsColors, ColorRefIsRedInTheLowByteAndSystemColoursReadAsBlack) {
    // The red byte is the lowest: {0x11, 0x22, 0x33} packs to 0x332211.
    EXPECT_EQ(toColorRef({0x11, 0x22, 0x33}), 0x332211u);
    EXPECT_EQ(fromColorRef(0x332211u), (Rgb{0x11, 0x22, 0x33}));
    EXPECT_EQ(fromColorRef(0xFF000008u), Rgb{}); // the window text colour of the system
}

// --- Attribute change rules ----------------------------------------------------------------

TEST(CommentAttributes, SizeFieldIsClampedOrKeepsTheTargetsSize) {
    // Each field below is typed in points and doubled into half-points. The result is held between
    // 12 and 72 half-points (6 to 36 pt). "40" gives 72, "5" and "0" give 12, and "12" gives 24.
    // An empty field keeps the target's 21, and a number too long for an int still ends at the top
    // limit.
    const CharFormat target = format("Arial", 21); // 10.5 pt
    struct Case {
        const char* field;
        int halfPoints;
    };
    for (const Case& c :
         {Case{"40", 72}, Case{"36", 72}, Case{"6", 12}, Case{"5", 12}, Case{"0", 12},
          Case{"12", 24}, Case{"", 21}, Case{"99999999999999999999", 72}}) {
        CommentFont controls{"Arial", c.field, {}, false, false, false};
        EXPECT_EQ(requestedFormat(controls, target).halfPoints, c.halfPoints) << c.field;
    }
}

TEST(CommentAttributes, OnlyPropertiesThatDifferAreChanged) {
    const CharFormat target = format("Arial", 24, kRed, true);
    // When the two formats are equal, nothing is to be set, so no property is present at all.
    EXPECT_TRUE(changedProperties(target, target).properties().isEmpty());

    CharFormat wanted = target;
    wanted.color = kBlue;
    wanted.italic = true;
    // Only colour and italic differ, so exactly those two properties are set. Size and weight stay
    // absent, which leaves the text's own sizes and weights alone.
    const QTextCharFormat change = changedProperties(target, wanted);
    EXPECT_EQ(change.properties().size(), 2);
    EXPECT_EQ(change.foreground().color(), QColor(0, 0, 200));
    EXPECT_TRUE(change.fontItalic());
    EXPECT_FALSE(change.hasProperty(QTextFormat::FontPointSize));
    EXPECT_FALSE(change.hasProperty(QTextFormat::FontWeight));
}

// --- The window ----------------------------------------------------------------------------

class CommentWindowTest : public ::testing::Test {
protected:
    // Replaces any earlier window with a new one for the fixture's config and Remark folder, then
    // routes its dialogs to the fixture.
    CommentWindow& makeWindow() {
        window = std::make_unique<CommentWindow>(config, remark);
        installDialogs(*window);
        return *window;
    }
    // Every dialog is replaced. Open and save log the start folder they get and return chosenFile,
    // the save dialog also logs the suggested base name, the colour picker returns chosenColor,
    // and errors are kept as caption and text pairs.
    void installDialogs(CommentWindow& w) {
        CommentDialogs d;
        d.openFileName = [this](QWidget*, const QString& folder) {
            dialogFolders.push_back(folder);
            return chosenFile;
        };
        d.saveFileName = [this](QWidget*, const QString& folder, const QString& baseName) {
            dialogFolders.push_back(folder);
            dialogBaseNames.push_back(baseName);
            return chosenFile;
        };
        d.pickColor = [this](QWidget*, const QColor&) {
            return chosenColor;
        };
        d.showError = [this](QWidget*, const QString& caption, const QString& text) {
            errors.push_back({caption, text});
        };
        w.setDialogs(std::move(d));
    }

    QTextEdit& editor() { return *window->editor(); }
    // Sets the anchor at from and moves to to while keeping the anchor, so from may be greater
    // than to. Equal ends give a bare cursor.
    void select(int from, int to) {
        QTextCursor c = editor().textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor().setTextCursor(c);
    }
    void placeCursor(int at) { select(at, at); }
    // Typing the text and pressing Return in the combo's line edit is what applies it. Setting the
    // text alone does not, as the empty size field in a later test shows.
    void enterInCombo(QComboBox* combo, const QString& text) {
        combo->setEditText(text);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    }
    QString path(const char* name) const { return QString::fromStdString((root / name).string()); }

    // Each test gets its own temporary root, and the Remark folder under it is where the window is
    // expected to look by default.
    const test::TempDir root;
    const fs::path remark = root / "Remark";
    IniFile config;
    app::NotificationBus bus;
    std::unique_ptr<CommentWindow> window;
    QString chosenFile;
    // An empty optional is the result the colour dialog gives here when no colour is chosen.
    std::optional<QColor> chosenColor;
    QStringList dialogFolders;
    QStringList dialogBaseNames;
    std::vector<std::pair<QString, QString>> errors;
};

TEST_F(CommentWindowTest, BuildsTheToolBarWithHintsAndShortcuts) {
    CommentWindow& w = makeWindow();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Комментарии"));
    const CommentToolBar& t = w.toolBar();
    EXPECT_EQ(t.newText->toolTip(), QStringLiteral("Очистить (F2)"));
    EXPECT_EQ(t.newText->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(t.open->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(t.save->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(t.bold->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_EQ(t.italic->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_EQ(t.underline->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    EXPECT_TRUE(t.redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    EXPECT_EQ(t.redo->toolTip(), QStringLiteral("Повторить (Ctrl+Y / Shift+Ctrl+Z)"));
    EXPECT_EQ(t.pinned->toolTip(),
              QStringLiteral("Закрепить / открепить окно поверх остальных окон"));
    EXPECT_EQ(t.transparency->toolTip(), QStringLiteral("Задайте прозрачность окна (0 % … 70 %)"));
    EXPECT_EQ(t.transparency->maximum(), 70);
    // The font box offers eight names, and the size list's eighth entry is 18.
    EXPECT_EQ(t.fontName->count(), 8);
    EXPECT_EQ(t.fontSize->itemText(7), QStringLiteral("18"));
    EXPECT_FALSE(t.insertPicture->isEnabled());
    // Nothing selected, nothing to undo.
    EXPECT_FALSE(t.cut->isEnabled());
    EXPECT_FALSE(t.copy->isEnabled());
    EXPECT_FALSE(t.undo->isEnabled());
    EXPECT_FALSE(t.redo->isEnabled());
}

TEST_F(CommentWindowTest, CutCopyUndoAndRedoFollowTheEditor) {
    CommentWindow& w = makeWindow();
    // Typing makes undo available. Cut and copy then follow the selection, and undoing makes redo
    // available.
    QTest::keyClicks(&editor(), QStringLiteral("abc"));
    EXPECT_TRUE(w.toolBar().undo->isEnabled());
    select(0, 2);
    EXPECT_TRUE(w.toolBar().cut->isEnabled());
    EXPECT_TRUE(w.toolBar().copy->isEnabled());
    placeCursor(3);
    EXPECT_FALSE(w.toolBar().copy->isEnabled());
    w.toolBar().undo->trigger();
    EXPECT_TRUE(w.toolBar().redo->isEnabled());
}

TEST_F(CommentWindowTest, SelectionShowsItsAttributesInTheControls) {
    CommentWindow& w = makeWindow();
    w.load(sampleComment(), {});
    // "Обороты " is eight characters, so 8 to 12 lies inside "холостого". The controls show its
    // Times New Roman, 28 half-points shown as "14", red, bold and italic.
    select(8, 12); // inside "холостого"
    const CommentFont shown = w.fontControls();
    EXPECT_EQ(shown.name, "Times New Roman");
    EXPECT_EQ(shown.size, "14");
    EXPECT_EQ(shown.color, kRed);
    EXPECT_TRUE(shown.bold);
    EXPECT_TRUE(shown.italic);
    EXPECT_FALSE(shown.underline);

    // Moving the bare cursor into the first run makes the controls follow that run instead.
    placeCursor(2); // in "Обороты"
    EXPECT_EQ(w.fontControls().name, "Arial");
    EXPECT_FALSE(w.fontControls().bold);
}

TEST_F(CommentWindowTest, SizeTypedIntoTheFieldIsClampedAndAppliedToTheSelection) {
    CommentWindow& w = makeWindow();
    w.load(sampleComment(), {});
    const CharFormat defaults = w.defaultFormat();
    select(0, 7); // "Обороты"
    // 40 pt is above the 36 pt limit, so the run gets 72 half-points and the field is rewritten to
    // "36".
    enterInCombo(w.toolBar().fontSize, QStringLiteral("40"));
    EXPECT_EQ(w.document().paragraphs[0].runs[0].format.halfPoints, 72);
    EXPECT_EQ(w.fontControls().size, "36");
    EXPECT_TRUE(w.hasChangedText());
    // A change made to a selection is a text edit. It sets the changed flag but leaves the
    // defaults used for newly typed text unchanged.
    EXPECT_EQ(w.defaultFormat(), defaults); // a selection's change leaves the defaults

    // An empty field keeps the size; the new name still applies.
    select(0, 7);
    // With the size field emptied, applying the font name keeps the 72 half-points from before and
    // changes only the name.
    w.toolBar().fontSize->setEditText(QString());
    enterInCombo(w.toolBar().fontName, QStringLiteral("Verdana"));
    EXPECT_EQ(w.document().paragraphs[0].runs[0].format, format("Verdana", 72));
}

TEST_F(CommentWindowTest, ChangeOfAMixedSelectionSetsOnlyWhatDiffers) {
    CommentWindow& w = makeWindow();
    CommentBuilder b;
    b.appendText("мал", format("Arial", 20));
    b.appendText("ВЕЛИК", format("Tahoma", 40, {}, true));
    b.endParagraph(Alignment::Left);
    w.load(b.finish(), {});
    // "мал" plus "ВЕЛИК" is eight characters, so the selection covers both runs with their
    // different fonts, sizes and weights.
    select(0, 8);
    chosenColor = QColor(255, 0, 0);
    // The colour button asks pickColor, which returns chosenColor here. Only the colour is
    // applied, so each run keeps its own font, size and weight.
    w.toolBar().fontColor->click();

    const CommentDocument after = w.document();
    ASSERT_EQ(after.paragraphs[0].runs.size(), 2u);
    EXPECT_EQ(after.paragraphs[0].runs[0].format, format("Arial", 20, kRed));
    EXPECT_EQ(after.paragraphs[0].runs[1].format, format("Tahoma", 40, kRed, true));
}

TEST_F(CommentWindowTest, WithNothingSelectedAChangeSetsTheDefaultsNotTheText) {
    CommentWindow& w = makeWindow();
    w.load(sampleComment(), {});
    placeCursor(0);
    const CommentDocument before = w.document();
    // Fills what the controls show over the current defaults, giving the format that new text
    // would take.
    const CharFormat shown = requestedFormat(w.fontControls(), w.defaultFormat());

    // With no selection, underline changes only the defaults. The document and the changed flag
    // stay as they were.
    w.toolBar().underline->trigger();
    EXPECT_EQ(w.document(), before);
    EXPECT_FALSE(w.hasChangedText());
    CharFormat expected = shown;
    expected.underline = true;
    EXPECT_EQ(w.defaultFormat(), expected);

    // Text typed now takes the new defaults.
    QTest::keyClicks(&editor(), QStringLiteral("W"));
    EXPECT_EQ(w.document().paragraphs[0].runs[0].text, "W");
    EXPECT_EQ(w.document().paragraphs[0].runs[0].format, expected);
}

TEST_F(CommentWindowTest, CtrlTabTypesNoTab) {
    makeWindow();
    QTest::keyClicks(&editor(), QStringLiteral("a"));
    // Ctrl+Tab must type nothing, while a plain Tab types a tab character.
    QTest::keyClick(&editor(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(&editor(), Qt::Key_Tab);
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("a\t"));
}

TEST_F(CommentWindowTest, ShortcutsPressTheButtonsWhileTheWindowIsActive) {
    CommentWindow& w = makeWindow();
    // The window is shown and active before keys are sent, because the shortcuts are expected to
    // act only while it is active.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    editor().setFocus();
    QTest::keyClicks(&editor(), QStringLiteral("text"));
    select(0, 4);
    // Ctrl+B on the selection bolds the text and also checks the bold button.
    QTest::keyClick(&editor(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(w.document().paragraphs[0].runs[0].format.bold);
    EXPECT_TRUE(w.toolBar().bold->isChecked());

    // F2 is the shortcut of the disabled clear button, so the text must stay. Once the button is
    // enabled again, F2 clears it.
    w.toolBar().newText->setEnabled(false);
    QTest::keyClick(&editor(), Qt::Key_F2);
    EXPECT_FALSE(isEmpty(w.document())); // a disabled button's key does nothing
    w.toolBar().newText->setEnabled(true);
    QTest::keyClick(&editor(), Qt::Key_F2);
    EXPECT_TRUE(isEmpty(w.document()));
}

TEST_F(CommentWindowTest, ChangedFlagIsSetByEditingAndClearedByLoadSaveAndNew) {
    CommentWindow& w = makeWindow();
    EXPECT_FALSE(w.hasChangedText());
    QTest::keyClicks(&editor(), QStringLiteral("x"));
    EXPECT_TRUE(w.hasChangedText());
    w.markSaved();
    EXPECT_FALSE(w.hasChangedText());

    QTest::keyClicks(&editor(), QStringLiteral("y"));
    // Loading replaces the typed "y", clears the changed flag and also empties the undo history.
    w.load(sampleComment(), {});
    EXPECT_FALSE(w.hasChangedText());
    EXPECT_FALSE(w.toolBar().undo->isEnabled()); // a load is not undone into the old text

    QTest::keyClicks(&editor(), QStringLiteral("z"));
    // Clearing through the button empties both the model and the editor, and counts as unchanged.
    w.toolBar().newText->trigger();
    EXPECT_TRUE(isEmpty(w.document()));
    EXPECT_TRUE(editor().toPlainText().isEmpty());
    EXPECT_FALSE(w.hasChangedText());
}

TEST_F(CommentWindowTest, PinningKeepsTheWindowWhereItIs) {
    CommentWindow& w = makeWindow();
    w.show();
    const QRect before = w.geometry();
    // Toggling always-on-top must leave the window shown and at the same geometry, whether it is
    // pinned or unpinned.
    w.toolBar().pinned->trigger();
    EXPECT_TRUE(w.isPinned());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w.geometry(), before);
    w.toolBar().pinned->trigger();
    EXPECT_FALSE(w.isPinned());
    EXPECT_FALSE(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(CommentWindowTest, TransparencyRoundsTiesToEven) {
    CommentWindow& w = makeWindow();
    w.show();
    // Opacity is 255 × (100 − percent) / 100, rounded half to even, then divided by 255. For 10 %:
    // 229.5 rounds to 230. For 70 %: 76.5 rounds to 76. For 30 %: 178.5 rounds to 178. For 0 %:
    // 255.
    for (const auto& [percent, of255] : {std::pair{0, 255}, {10, 230}, {70, 76}, {30, 178}}) {
        w.toolBar().transparency->setValue(percent);
        EXPECT_DOUBLE_EQ(w.windowOpacity(), of255 / 255.0) << percent;
    }
}

// --- Files ---------------------------------------------------------------------------------

TEST_F(CommentWindowTest, SavesAndOpensRtf) {
    CommentWindow& w = makeWindow();
    w.load(sampleComment(), {});
    QTest::keyClicks(&editor(), QStringLiteral("!"));
    // A successful save clears the changed flag and records the file's folder as the save folder.
    ASSERT_TRUE(w.saveFile(path("note.rtf")));
    EXPECT_FALSE(w.hasChangedText());
    EXPECT_EQ(w.settings().saveFolder, root.path());
    const CommentDocument saved = w.document();
    // rfind at position 0 only matches at the start, so this checks that the file begins with an
    // RTF header.
    EXPECT_EQ(readFile(root / "note.rtf").rfind("{\\rtf", 0), 0u);

    // Clearing before opening proves that the text read back comes from the file.
    w.clear();
    ASSERT_TRUE(w.openFile(path("note.rtf")));
    EXPECT_EQ(w.document(), saved);
    EXPECT_FALSE(w.hasChangedText());
    EXPECT_EQ(w.settings().openFolder, root.path());
    EXPECT_TRUE(errors.empty());
}

TEST_F(CommentWindowTest, TxtInAnyLetterCaseIsWrittenAsPlainText) {
    CommentWindow& w = makeWindow();
    w.load(sampleComment(), {});
    // The .TXT extension is matched whatever its letter case, and the file holds exactly
    // toPlainText of the comment.
    ASSERT_TRUE(w.saveFile(path("NOTE.TXT")));
    EXPECT_EQ(readFile(root / "NOTE.TXT"), toPlainText(sampleComment()));
}

TEST_F(CommentWindowTest, OpenedPlainTextTakesTheFontOfTheControls) {
    CommentWindow& w = makeWindow();
    // A bare cursor makes the two combo entries set the defaults: Tahoma, and 16 pt, which is 32
    // half-points.
    placeCursor(0);
    enterInCombo(w.toolBar().fontName, QStringLiteral("Tahoma"));
    enterInCombo(w.toolBar().fontSize, QStringLiteral("16"));
    writeFile(root / "old.txt", "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xEC\xE8\xF0"); // code page 1251

    // Plain text has no formats, so every run takes the defaults set above. Each CR LF ends a
    // paragraph, and the last line also ends one, which gives the trailing "\n".
    ASSERT_TRUE(w.openFile(path("old.txt")));
    const CommentDocument text = w.document();
    EXPECT_EQ(toPlainText(text), "Привет\nмир\n");
    EXPECT_EQ(text.paragraphs[0].runs[0].format.fontName, "Tahoma");
    EXPECT_EQ(text.paragraphs[0].runs[0].format.halfPoints, 32);
}

TEST_F(CommentWindowTest, FileErrorsAreShownAndChangeNothing) {
    CommentWindow& w = makeWindow();
    w.load(sampleComment(), {});
    QTest::keyClicks(&editor(), QStringLiteral("!"));
    const CommentDocument before = w.document();

    // Opening a missing file returns false and reports one error, titled "Ошибка чтения", whose
    // text names the file.
    EXPECT_FALSE(w.openFile(path("missing.rtf")));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, QStringLiteral("Ошибка чтения"));
    EXPECT_TRUE(errors[0].second.contains(QStringLiteral("missing.rtf")));

    // Saving into a folder that does not exist fails with a "Ошибка записи" error.
    EXPECT_FALSE(w.saveFile(path("no-such-folder/note.rtf")));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].first, QStringLiteral("Ошибка записи"));

    // After both failures the text and its changed flag are as they were before.
    EXPECT_EQ(w.document(), before);
    EXPECT_TRUE(w.hasChangedText());
}

TEST_F(CommentWindowTest, DialogsStartInTheFoldersAndTheOpenedName) {
    CommentWindow& w = makeWindow();
    w.show(); // settings: all folders the Remark folder
    // An empty chosenFile stands for a cancelled dialog. Both calls then return false, and each
    // dialog has still been started in the Remark folder.
    chosenFile.clear();
    EXPECT_FALSE(w.openWithDialog());
    EXPECT_FALSE(w.saveToFile());
    EXPECT_EQ(dialogFolders, (QStringList{QString::fromStdString(remark.string()),
                                          QString::fromStdString(remark.string())}));

    // The file is written outside the window so that opening it through the dialog can be checked
    // against sampleComment.
    writeFile(root / "Осмотр.rtf", writeRtf(sampleComment()));
    chosenFile = path("Осмотр.rtf");
    ASSERT_TRUE(w.openWithDialog());
    EXPECT_EQ(w.document(), sampleComment());

    chosenFile = path("copy.rtf");
    ASSERT_TRUE(w.saveToFile());
    // The save dialog suggests the opened file's name without its extension.
    EXPECT_EQ(dialogBaseNames.back(), QStringLiteral("Осмотр"));
    EXPECT_EQ(parseRtf(readFile(root / "copy.rtf")).value(), sampleComment());
}

// --- Settings ------------------------------------------------------------------------------

QRect screenRect() {
    // Size and position checks against the real screen use the primary screen's full geometry.
    return QGuiApplication::primaryScreen()->geometry();
}

TEST(CommentPlacement, SizesAreClampedAndOffScreenPositionsCentred) {
    const QRect screen(0, 0, 1280, 1024);
    struct Case {
        std::optional<int> left, top;
        int width, height;
        QRect expected;
    };
    // On a 1280 × 1024 screen, width is held between 200 and the screen width, and so is height
    // against the screen height. A position is kept when it lies on the screen, edges included, so
    // left 0 with top 1024 stays. Off the screen or missing, the window is centred. For 640 × 240
    // that gives (1280 − 640) / 2 = 320 and (1024 − 240) / 2 = 392. For 100 × 100, raised to 200 ×
    // 200, it gives 540 and 412.
    const Case cases[] = {
        {100, 50, 640, 240, {100, 50, 640, 240}},
        {0, 1024, 640, 240, {0, 1024, 640, 240}}, // the edges themselves are on the screen
        {100, 50, 5000, 10, {100, 50, 1280, 200}},
        {-1, 50, 640, 240, {320, 392, 640, 240}},
        {1281, 50, 640, 240, {320, 392, 640, 240}},
        {100, 1025, 640, 240, {320, 392, 640, 240}},
        {std::nullopt, std::nullopt, 100, 100, {540, 412, 200, 200}},
    };
    for (const Case& c : cases) {
        CommentSettings s;
        s.left = c.left;
        s.top = c.top;
        s.width = c.width;
        s.height = c.height;
        EXPECT_EQ(placeCommentWindow(s, screen), c.expected)
            << c.left.value_or(-999) << "," << c.top.value_or(-999);
    }
}

TEST_F(CommentWindowTest, FirstShowWithoutSettingsUsesTheDefaults) {
    CommentWindow& w = makeWindow();
    w.show();
    // The default size of 640 × 240 is cut to the screen and raised to at least 200 × 200.
    EXPECT_EQ(w.size(), QSize(640, 240).boundedTo(screenRect().size()).expandedTo({200, 200}));
    EXPECT_EQ(w.pos(), placeCommentWindow(w.settings(), screenRect()).topLeft());
    EXPECT_FALSE(w.settings().left.has_value()); // nothing stored: centred
    EXPECT_EQ(w.settings().saveFolder, remark);
    // The first show creates the Remark folder when it does not exist.
    EXPECT_TRUE(fs::is_directory(remark)); // the default folder is created
    EXPECT_EQ(w.fontControls().name, w.font().family().toStdString());
    EXPECT_EQ(w.fontControls().color, Rgb{});
    EXPECT_FALSE(w.isPinned());
    EXPECT_EQ(w.transparency(), 0);
}

TEST_F(CommentWindowTest, StoredSettingsAreReadAtTheFirstShowWithinLimits) {
    const fs::path stored = root / "mine";
    fs::create_directories(stored);
    // Width 99999 is cut to the screen width, and Height 50 is raised to 200. Open names a folder
    // that does not exist, so it falls back to Remark. Save exists and is kept. FontSize 14
    // becomes 28 half-points. FontColor 255 has only the low red byte set, so it reads as red.
    // Transparency 90 is held at 70.
    config = IniFile::parse("[Remark]\n"
                            "Save=" +
                            stored.string() +
                            "\n"
                            "Open=" +
                            (root / "gone").string() +
                            "\n"
                            "Left=10\nTop=20\nWidth=99999\nHeight=50\n"
                            "FontName=Verdana\nFontSize=14\nFontColor=255\n"
                            "Bold=1\nItalic=0\nUnderline=1\nPinned=1\nTransparency=90\n");
    CommentWindow& w = makeWindow();
    w.show();
    EXPECT_EQ(w.pos(), QPoint(10, 20));
    EXPECT_EQ(w.size(), QSize(screenRect().width(), 200));
    EXPECT_EQ(w.settings().saveFolder, stored);
    EXPECT_EQ(w.settings().openFolder, remark);
    EXPECT_EQ(w.defaultFormat(), format("Verdana", 28, kRed, true, false, true));
    EXPECT_TRUE(w.isPinned());
    EXPECT_TRUE(w.toolBar().pinned->isChecked());
    EXPECT_EQ(w.transparency(), 70);
}

TEST_F(CommentWindowTest, OffScreenPositionIsCentred) {
    // Left −3000 is off every screen, so the 300 × 300 window is centred on the primary screen.
    config = IniFile::parse("[Remark]\nLeft=-3000\nTop=20\nWidth=300\nHeight=300\n");
    CommentWindow& w = makeWindow();
    w.show();
    QRect centred(QPoint(), w.size());
    centred.moveCenter(screenRect().center());
    EXPECT_EQ(w.pos(), centred.topLeft());
}

TEST_F(CommentWindowTest, SettingsWrittenAreReadBackByTheNextWindow) {
    CommentWindow& first = makeWindow();
    first.show();
    first.move(30, 40);
    first.resize(320, 260);
    // Placement, pin, transparency and the default font are changed here, and the italic change
    // with a bare cursor goes to the defaults.
    first.setPinned(true);
    first.toolBar().transparency->setValue(20);
    placeCursor(0);
    enterInCombo(first.toolBar().fontName, QStringLiteral("Courier New"));
    first.toolBar().italic->trigger();
    first.saveSettings();

    // Black is written as colour 0, and the save folder keeps its Remark default.
    EXPECT_EQ(config.readString("Remark", "FontName", ""), "Courier New");
    EXPECT_EQ(config.readString("Remark", "Italic", ""), "1");
    EXPECT_EQ(config.readString("Remark", "FontColor", ""), "0");
    EXPECT_EQ(config.readString("Remark", "Save", ""), remark.string());

    const CommentFont font = first.fontControls();
    // A second window built on the same config must show the first one's placement, pin,
    // transparency and font controls.
    CommentWindow second(config, remark);
    second.show();
    EXPECT_EQ(second.pos(), QPoint(30, 40));
    EXPECT_EQ(second.size(), QSize(320, 260));
    EXPECT_TRUE(second.isPinned());
    EXPECT_EQ(second.transparency(), 20);
    EXPECT_EQ(second.fontControls(), font);
}

// --- Recordings and the module -------------------------------------------------------------

TEST_F(CommentWindowTest, RecordCarriesControlsPlacementAndTheTextAsRtf) {
    CommentWindow& w = makeWindow();
    w.show();
    w.load(sampleComment(), {});
    // The bare cursor in "Обороты" makes the controls show Arial at 24 half-points. The record
    // stores that as 12 pt, with black written as colour 0.
    placeCursor(2);
    w.setPinned(true);
    w.toolBar().transparency->setValue(40);

    const CommentRecord r = w.record();
    EXPECT_EQ(r.left, w.pos().x());
    EXPECT_EQ(r.width, w.width());
    EXPECT_EQ(r.fontName, "Arial");
    EXPECT_EQ(r.fontSize, 12);
    EXPECT_EQ(r.fontColor, 0u);
    EXPECT_TRUE(r.pinned);
    EXPECT_EQ(r.transparency, 40);
    // The recorded text is RTF that parses back to the loaded comment.
    EXPECT_EQ(parseRtf(r.rtf).value(), sampleComment());
}

TEST_F(CommentWindowTest, RecordingBeforeTheFirstShowSetsTheFontInsteadOfTheSettings) {
    config = IniFile::parse("[Remark]\nWidth=300\nFontName=Verdana\nFontSize=20\nBold=1\n");
    // The module has no window until one is asked for.
    CommentModule module(bus, config, remark);
    EXPECT_EQ(module.window(), nullptr);

    CommentRecord chunk;
    chunk.fontName = "Tahoma";
    // 40 pt is above the 36 pt limit, so it is expected back as 72 half-points.
    chunk.fontSize = 40; // stored out of range
    chunk.fontColor = toColorRef(kBlue);
    chunk.italic = true;
    chunk.pinned = true;
    chunk.transparency = 50;
    chunk.rtf = writeRtf(sampleComment());
    // ensureWindow creates the window, and loading a record shows it. Its placement, Width=300,
    // still comes from the settings. The font comes entirely from the record, so the stored bold
    // is dropped. Pin and transparency are neither taken from the record nor read from the
    // settings here.
    CommentWindow& w = module.ensureWindow();
    w.loadRecord(chunk);

    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.width(), 300); // placement from the settings
    EXPECT_EQ(w.defaultFormat(), format("Tahoma", 72, kBlue, false, true, false));
    EXPECT_FALSE(w.isPinned()); // not taken from a recording
    EXPECT_EQ(w.transparency(), 0);
    EXPECT_EQ(w.document(), sampleComment());
    EXPECT_FALSE(w.hasChangedText());
}

TEST_F(CommentWindowTest, ModuleLoadsAndWritesSettingsOnlyOnceTheWindowExists) {
    CommentModule module(bus, config, remark);
    // With no window yet, a write request must leave the config without a Remark section.
    bus.broadcast(app::Notification::WriteSettings);
    EXPECT_FALSE(config.hasSection("Remark"));

    module.show();
    ASSERT_NE(module.window(), nullptr);
    EXPECT_TRUE(module.window()->isVisible());
    // Closing only hides the window. ensureWindow then returns that same window rather than
    // building a new one.
    module.window()->close(); // hides; the text stays
    EXPECT_EQ(module.window(), &module.ensureWindow());

    // Load and write notifications reach the existing window: 30 is read in, and 10 is written
    // back.
    config.writeInt("Remark", "Transparency", 30);
    bus.broadcast(app::Notification::LoadSettings);
    EXPECT_EQ(module.window()->transparency(), 30);
    module.window()->toolBar().transparency->setValue(10);
    bus.broadcast(app::Notification::WriteSettings);
    EXPECT_EQ(config.readInt("Remark", "Transparency", -1), 10);
}

TEST(CommentMenu, EditCommentsIsEnabledOnceTheMainWindowCanShowTheWindow) {
    const test::TempDir root;
    // Both XDG lookups point into the temporary folder, so the main window's config and data stay
    // inside it.
    const AppPaths paths =
        resolveAppPaths(root.path(), [&root](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "XDG_CONFIG_HOME" ||
                std::string_view(name) == "XDG_DATA_HOME")
                return (root / "home").string();
            return std::nullopt;
        });
    MainWindow main(paths, {}, {});
    main.panels().setFactory(Panel::Oscilloscope, [] { return new QWidget; });
    main.startUp();
    QAction* comments = main.action(QStringLiteral("miComments"));
    ASSERT_NE(comments, nullptr);
    // The comments entry stays disabled until a callback that shows the window is given. Once one
    // is set, triggering the entry calls it exactly once.
    EXPECT_FALSE(comments->isEnabled());
    EXPECT_EQ(comments->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));

    int shown = 0;
    main.setCommentWindowShower([&shown] { ++shown; });
    EXPECT_TRUE(comments->isEnabled());
    comments->trigger();
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace harvik::gui
